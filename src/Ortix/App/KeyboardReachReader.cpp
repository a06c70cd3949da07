#include "App/KeyboardReachReader.h"

#include "Keys/DefaultPrefix.h"
#include "Keys/KeyboardPrefixTable.h"
#include "Logging/Log.h"
#include "Store/Store.h"


#include <array>

namespace KeyboardReachReader {

namespace {

// The character keys of the main block, by virtual key code: 0 to 50 without Return (36), Tab (48)
// and Space (49), which type whitespace on every layout, then the two extra keys of JIS keyboards
// (Yen, 93, and underscore, 94), which only layouts that define them fill.
constexpr std::array<quint16, 50> characterKeyCodes = [] {
    std::array<quint16, 50> codes{};
    std::size_t next = 0;
    for (quint16 code = 0; code <= 50; ++code) {
        if (code != 36 && code != 48 && code != 49)
            codes[next++] = code;
    }
    codes[next++] = 93;
    codes[next++] = 94;
    return codes;
}();

QSet<QString> typedTexts(const Platform::KeyboardLayoutService &layout, KeyStroke::Modifiers modifiers)
{
    QSet<QString> texts;
    for (quint16 code : characterKeyCodes) {
        const std::optional<QString> text = layout.typedText(code, modifiers);
        if (text && !text->isEmpty())
            texts.insert(*text);
    }
    return texts;
}

} // namespace

std::optional<KeyboardReach> current(const Platform::KeyboardLayoutService &layout)
{
    const std::optional<QString> layoutID = layout.layoutID();
    if (!layoutID)
        return std::nullopt;

    KeyboardReach reach;
    reach.layoutID = *layoutID;
    reach.isJIS = layout.isJIS();
    reach.plain = typedTexts(layout, {});
    reach.shifted = typedTexts(layout, KeyStroke::Modifiers::shift);
    reach.withOption = typedTexts(layout, KeyStroke::Modifiers::option);
    reach.withOption.unite(typedTexts(layout, KeyStroke::Modifiers::option | KeyStroke::Modifiers::shift));
    return reach;
}

std::optional<QString> defaultPrefix(const Platform::KeyboardLayoutService &layout, const QString &tablePath)
{
    const std::optional<KeyboardReach> reach = current(layout);
    const std::optional<KeyboardPrefixTable> table = reach ? KeyboardPrefixTable::read(tablePath) : std::nullopt;
    if (!reach || !table) {
        Log::write(QStringLiteral("default prefix: keyboard or table unavailable, keeping the built-in one"));
        return std::nullopt;
    }
    const DefaultPrefix::Choice choice = DefaultPrefix::choose(*reach, *table);
    Log::write(QStringLiteral("default prefix ") + choice.prefix + QStringLiteral(" for ") + reach->layoutID
               + QStringLiteral(" (rule: ") + DefaultPrefix::rawValue(choice.source) + QStringLiteral(")"));
    return choice.prefix;
}

void applyKeyboardDefaultPrefix(Store &store, const Platform::KeyboardLayoutService &layout)
{
    if (!store.groups().isEmpty() || store.settings().prefix != AppSettings().prefix)
        return;
    const std::optional<QString> prefix = defaultPrefix(layout);
    if (!prefix || *prefix == store.settings().prefix)
        return;
    AppSettings settings = store.settings();
    settings.prefix = *prefix;
    store.setSettings(settings);
}

} // namespace KeyboardReachReader
