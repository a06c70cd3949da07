#include "Model/AppSettings.h"
#include "Keys/DefaultPrefix.h"
#include "Keys/KeyboardPrefixTable.h"
#include "Text/Text.h"

#include <QFile>

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <ostream>

static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

QString decodeError(const QByteArray &json)
{
    try {
        KeyboardPrefixTable::decode(json);
    } catch (const JsonDecodeError &error) {
        return error.message();
    }
    return QStringLiteral("(decoded)");
}

TEST(KeyboardPrefixTableDecode, ReadsTheFourKeys)
{
    const KeyboardPrefixTable table = KeyboardPrefixTable::decode(
        R"json({"layouts": {"us": "\\", "ch(fr)": "§"}, "jis": ";", "candidates": [";", "#"],
                "lastResort": [",,"], "comment": "ignored"})json");
    const KeyboardPrefixTable expected{{{"us", "\\"}, {"ch(fr)", "\u00a7"}}, ";", {";", "#"}, {",,"}};
    EXPECT_EQ(table, expected);
    EXPECT_EQ(KeyboardPrefixTable::decode(R"({"layouts": {}, "jis": "", "candidates": [], "lastResort": []})"),
              KeyboardPrefixTable());
}

TEST(KeyboardPrefixTableDecode, RefusesMissingOrMistypedKeys)
{
    struct Case { QByteArray json; QString message; } cases[] = {
        {R"({"layouts": {}, "jis": "", "candidates": []})", "lastResort: missing"},
        {R"({"layouts": {}, "jis": "", "candidates": ";", "lastResort": []})",
         "candidates: expected an array, found a string"},
        {R"({"layouts": {"de": 1}, "jis": "", "candidates": [], "lastResort": []})",
         "layouts.de: expected a string, found a number"},
        {R"({"layouts": {}, "jis": null, "candidates": [], "lastResort": []})", "jis: null where a value is required"},
        {R"({"Layouts": {}, "jis": "", "candidates": [], "lastResort": []})", "layouts: missing"},
        {R"({"layouts": {}, "jis": "", "candidates": [], "lastResort": [[]]})",
         "lastResort[0]: expected a string, found an array"},
        {"[]", "top level: expected an object, found an array"},
        {"{", "not valid JSON at byte 1 (line 1, column 2): unterminated object"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeError(c.json), c.message) << c.json.toStdString();
}

KeyboardPrefixTable shippedTable()
{
    QFile file(QString::fromLatin1(KeyboardPrefixTable::resourcePath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return KeyboardPrefixTable::decode(file.readAll());
}

// A prefix is one or two characters that the prefix setting would keep as they are: no letters,
// numbers or whitespace.
bool isCleanPrefix(const QString &prefix)
{
    return !prefix.isEmpty() && AppSettings::cleanedPrefix(prefix) == prefix;
}

TEST(ShippedKeyboardTable, ParsesAndHoldsOnlyUsablePrefixes)
{
    const KeyboardPrefixTable table = shippedTable();
    ASSERT_FALSE(table.layouts.isEmpty());
    EXPECT_TRUE(isCleanPrefix(table.jis)) << table.jis.toStdString();
    for (auto it = table.layouts.cbegin(); it != table.layouts.cend(); ++it)
        EXPECT_TRUE(isCleanPrefix(it.value())) << it.key().toStdString();
    ASSERT_FALSE(table.candidates.isEmpty());
    for (const QString &candidate : table.candidates) {
        EXPECT_TRUE(isCleanPrefix(candidate)) << candidate.toStdString();
        // A candidate is looked up as one key's output, so only single characters can ever match.
        EXPECT_EQ(Text::length(candidate), 1) << candidate.toStdString();
    }
    ASSERT_FALSE(table.lastResort.isEmpty());
    for (const QString &pair : table.lastResort) {
        EXPECT_TRUE(isCleanPrefix(pair)) << pair.toStdString();
        EXPECT_EQ(Text::length(pair), 2) << pair.toStdString();
    }
}

struct KeymapDeleter {
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
    void operator()(xkb_state *state) const { xkb_state_unref(state); }
};

// The evdev codes of the typing keys the layout reader looks at: the digit row with its grave
// key, the three letter rows with their punctuation, the ISO key beside left Shift, and on JIS
// keyboards the Ro and Yen keys. Return, Tab and Space never count.
QList<int> readerKeys(bool jis)
{
    QList<int> keys;
    for (int code = 2; code <= 13; ++code)
        keys.append(code);
    for (int code = 16; code <= 27; ++code)
        keys.append(code);
    for (int code = 30; code <= 41; ++code)
        keys.append(code);
    for (int code = 43; code <= 53; ++code)
        keys.append(code);
    keys.append(86);
    if (jis)
        keys.append({89, 124});
    return keys;
}

// What an XKB layout types on those keys alone and with Shift, read from its compiled keymap.
std::optional<KeyboardReach> xkbReach(xkb_context *context, const QString &layoutID, bool jis)
{
    const qsizetype open = layoutID.indexOf(QLatin1Char('('));
    const QByteArray layout = (open < 0 ? layoutID : layoutID.left(open)).toUtf8();
    const QByteArray variant = open < 0 ? QByteArray() : layoutID.mid(open + 1).chopped(1).toUtf8();
    const xkb_rule_names names{"evdev", jis ? "jp106" : "pc105", layout.constData(), variant.constData(), nullptr};
    const std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
        xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return std::nullopt;
    const auto typed = [&](xkb_mod_mask_t modifiers) {
        QSet<QString> texts;
        const std::unique_ptr<xkb_state, KeymapDeleter> state(xkb_state_new(keymap.get()));
        xkb_state_update_mask(state.get(), modifiers, 0, 0, 0, 0, 0);
        for (const int key : readerKeys(jis)) {
            char buffer[32];
            if (xkb_state_key_get_utf8(state.get(), xkb_keycode_t(key + 8), buffer, sizeof buffer) > 0)
                texts.insert(QString::fromUtf8(buffer));
        }
        return texts;
    };
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    return KeyboardReach{layoutID, jis, typed(0), typed(xkb_mod_mask_t(1) << shift), {}};
}

TEST(ShippedKeyboardTable, EveryEntryIsTypedWithAtMostShiftOnItsLayout)
{
    const std::unique_ptr<xkb_context, KeymapDeleter> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    ASSERT_TRUE(context);
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    const KeyboardPrefixTable table = shippedTable();
    ASSERT_FALSE(table.layouts.isEmpty());

    // A name the XKB data does not know would never be reported by the reader.
    EXPECT_FALSE(xkbReach(context.get(), QStringLiteral("zz(nothing)"), false));

    for (auto it = table.layouts.cbegin(); it != table.layouts.cend(); ++it) {
        const std::optional<KeyboardReach> reach = xkbReach(context.get(), it.key(), false);
        ASSERT_TRUE(reach) << "no XKB layout " << it.key().toStdString();
        EXPECT_EQ(DefaultPrefix::choose(*reach, table), (DefaultPrefix::Choice{it.value(), DefaultPrefix::Source::table}))
            << it.key().toStdString();
    }
    const std::optional<KeyboardReach> japanese = xkbReach(context.get(), QStringLiteral("jp"), true);
    ASSERT_TRUE(japanese);
    EXPECT_EQ(DefaultPrefix::choose(*japanese, table).source, DefaultPrefix::Source::table);

    // A layout the table does not name still gets a typeable candidate.
    const std::optional<KeyboardReach> unlisted = xkbReach(context.get(), QStringLiteral("de(neo)"), false);
    ASSERT_TRUE(unlisted);
    ASSERT_FALSE(table.layouts.contains(unlisted->layoutID));
    EXPECT_EQ(DefaultPrefix::choose(*unlisted, table).source, DefaultPrefix::Source::shiftedCandidate);
}

} // namespace
