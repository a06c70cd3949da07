// The direct reader of the library file against the tree-based one it replaced
// (QJsonDocument::fromJson, then StoreData::fromJson): every file must come out as the same
// records or fail with the same one-line message.
#include "Model/JsonField.h"
#include "Model/LibraryReader.h"
#include "Model/StoreData.h"

#include "RandomLibrary.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// What a reader made of a file: the records written back out (which shows every field, the
// unset and empty prefixes and the sign of a zero apart), or the error's message.
std::string verdict(const std::function<StoreData()> &read)
{
    try {
        return "records:\n" + read().encode().toStdString();
    } catch (const JsonDecodeError &error) {
        return "error: " + error.message().toStdString();
    } catch (const JsonEncodeError &error) {
        return "unwritable: " + error.message().toStdString();
    }
}

std::string reference(const QByteArray &json)
{
    return verdict([&] { return JsonField::document(json, StoreData::fromJson); });
}

std::string direct(const QByteArray &json)
{
    return verdict([&] { return LibraryReader::read(json); });
}

bool allTextsValid(const StoreData &data)
{
    const auto valid = [](const QString &text) { return text.isValidUtf16(); };
    for (const SnippetGroup &group : data.groups) {
        if (!valid(group.name) || (group.prefix && !valid(*group.prefix)))
            return false;
        for (const Snippet &snippet : group.snippets) {
            if (!valid(snippet.abbreviation) || !valid(snippet.content) || !valid(snippet.label))
                return false;
        }
    }
    for (const QString &id : data.settings.excludedWindowClasses) {
        if (!valid(id))
            return false;
    }
    return valid(data.settings.prefix);
}

const QByteArray snippetText = R"({
    "abbreviation": "sig", "caseSensitive": false, "content": "Best regards",
    "createdAt": "2026-03-14T08:26:53Z", "enabled": true,
    "id": "6f1c2b8e-3d4a-4b5c-9e7f-0a1b2c3d4e5f", "label": "Signature",
    "modifiedAt": "2026-03-15T10:00:00Z"})";

// A library of one group holding `snippet`, with `extra` members at the top level.
QByteArray libraryWith(const QByteArray &snippet, const QByteArray &extra = {})
{
    return R"({"groups": [{"enabled": true, "id": "00000000-0000-0000-0000-000000000001", "name": "Mail", "snippets": [)"
        + snippet + "]}]" + extra + "}";
}

// The snippet with `from` replaced by `to` (the first occurrence).
QByteArray snippetWith(const char *from, const QByteArray &to)
{
    QByteArray text = snippetText;
    const qsizetype at = text.indexOf(from);
    if (at < 0)
        throw std::logic_error(std::string("no ") + from + " in the sample snippet");
    return text.replace(at, qsizetype(qstrlen(from)), to);
}

TEST(LibraryReader, ReadsGeneratedLibrariesAsTheTreeReaderDoes)
{
    QRandomGenerator random(20261217);
    for (int round = 0; round < 400; ++round) {
        const StoreData data = RandomLibrary::library(random);
        const QByteArray indented = data.encode();
        const QByteArray compact = QJsonDocument::fromJson(indented).toJson(QJsonDocument::Compact);
        for (const QByteArray &json : {indented, compact}) {
            ASSERT_EQ(direct(json), reference(json)) << "round " << round;
            // Lone surrogates and a negative zero are left to the tree reader; every other
            // library this program writes is read directly, or the fast path would go unused.
            if (allTextsValid(data) && !std::signbit(data.settings.clipboardRestoreDelay)) {
                ASSERT_TRUE(LibraryReader::readDirectly(json).has_value())
                    << "round " << round << "\n" << json.toStdString();
            }
        }
    }
}

TEST(LibraryReader, OddAndBrokenFilesGetTheTreeReadersVerdict)
{
    const QByteArray cases[] = {
        // Empty, blank, a byte order mark, not an object, garbage before or after.
        "", "   \n", "\xEF\xBB\xBF{}", "\xEF\xBB\xBF", "[]", "3", "\"text\"", "null", "{} x", "{}}", "x{}", "{}\n\t ",
        "{", "{\"version\"", "{\"version\":", "{\"version\": 2", "{\"version\": 2,}", "{,}", "{\"a\" 1}",
        // Top-level keys: nulls keep the defaults, wrong types, numbers in every spelling.
        R"({"version": null, "groups": null, "settings": null, "expansionCount": null})",
        R"({"version": 3, "expansionCount": 12})", R"({"version": -0})", R"({"version": 2.0})",
        R"({"version": 2e0})", R"({"version": 1E2})", R"({"version": 02})", R"({"version": +2})",
        R"({"version": 2.})", R"({"version": .5})", R"({"version": 0x10})", R"({"version": 1e400})",
        R"({"version": 9223372036854775807})", R"({"version": 9223372036854775808})",
        R"({"version": -9223372036854775808})", R"({"version": -9223372036854775809})",
        R"({"version": 123456789012345678901234567890})", R"({"version": true})", R"({"version": "3"})",
        R"({"version": NaN})", R"({"version": Infinity})", R"({"groups": {}})", R"({"groups": [null]})",
        R"({"groups": [1]})", R"({"settings": []})", R"({"settings": 5})",
        // Duplicate keys, at the top, in a group, in a snippet, in the settings, and spelt with escapes.
        R"({"version": 2, "version": 3})", R"({"version": 2, "groups": [], "version": "x"})",
        R"({"expansionCount": 1, "expansionCount": 2})",
        R"({"settings": {"prefix": ";", "prefix": "!"}})", R"({"settings": {"prefix": ";", "pre\u0066ix": "!"}})",
        R"({"vers\u0069on": 7})", R"({"\u0076ersion": "x"})",
        libraryWith(snippetText, R"(, "groups": [])"),
        libraryWith(snippetWith(R"("label": "Signature")", R"("label": "One", "label": "Two")")),
        libraryWith(snippetWith(R"("label": "Signature")", R"("label": "One", "label": 5)")),
        libraryWith(snippetWith(R"("label": "Signature")", R"("lab\u0065l": "Escaped key")")),
        // Snippet fields: missing, null, wrong types, optional adaptCase.
        libraryWith(snippetText), libraryWith(snippetText + "," + snippetText),
        libraryWith(snippetWith(R"("label": "Signature",)", "")),
        libraryWith(snippetWith(R"("label": "Signature")", R"("label": null)")),
        libraryWith(snippetWith(R"("enabled": true)", R"("enabled": "yes")")),
        libraryWith(snippetWith(R"("enabled": true)", R"("enabled": 1)")),
        libraryWith(snippetWith(R"("enabled": true)", R"("enabled": true, "adaptCase": true)")),
        libraryWith(snippetWith(R"("enabled": true)", R"("enabled": true, "adaptCase": null)")),
        libraryWith(snippetWith(R"("enabled": true)", R"("enabled": true, "adaptCase": 0)")),
        libraryWith(snippetWith(R"("content": "Best regards")", R"("content": ["Best"])")),
        // Dates: the written form, other forms the file allows, impossible and malformed ones.
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "2026-03-14T08:26:53.123456Z")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "2026-03-14T08:26:53+01:30")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "2026-03-14T08:26:53-0100")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "2026-03-14T08:26:53+01")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "0001-01-01T00:30:00+01:00")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "9999-12-31T23:30:00-01:00")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "2026-02-29T08:26:53Z")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "2024-02-29T24:00:00Z")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "2026-03-14T08:26:60Z")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "2026-03-14 08:26:53Z")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "2026-03-14T08:26:53")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "0000-03-14T08:26:53Z")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "2026-03-14T08:26:5aZ")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "2026-03-14T08:26:53\\u005a")),
        libraryWith(snippetWith(R"("createdAt": "2026-03-14T08:26:53Z")", R"("createdAt": 20260314)")),
        // Identifiers: either case, braces, short, escaped, not a string.
        libraryWith(snippetWith("6f1c2b8e-3d4a-4b5c-9e7f-0a1b2c3d4e5f", "6F1C2B8E-3D4A-4B5C-9E7F-0A1B2C3D4E5F")),
        libraryWith(snippetWith("6f1c2b8e-3d4a-4b5c-9e7f-0a1b2c3d4e5f", "{6f1c2b8e-3d4a-4b5c-9e7f-0a1b2c3d4e5f}")),
        libraryWith(snippetWith("6f1c2b8e-3d4a-4b5c-9e7f-0a1b2c3d4e5f", "6f1c2b8e-3d4a-4b5c-9e7f-0a1b2c3d4e5")),
        libraryWith(snippetWith("6f1c2b8e-3d4a-4b5c-9e7f-0a1b2c3d4e5f", "6f1c2b8e-3d4a-4b5c-9e7f-0a1b2c3d4e5g")),
        libraryWith(snippetWith("6f1c2b8e-3d4a-4b5c-9e7f-0a1b2c3d4e5f", "6f1c2b8e\\u002d3d4a-4b5c-9e7f-0a1b2c3d4e5f")),
        libraryWith(snippetWith(R"("id": "6f1c2b8e-3d4a-4b5c-9e7f-0a1b2c3d4e5f")", R"("id": 7)")),
        // Strings: every escape, surrogate pairs, lone surrogates, broken escapes, raw control
        // characters, invalid and unusual UTF-8.
        libraryWith(snippetWith("Best regards", R"(\"\\\/\b\f\n\r\t\u0000\u001f\u00e9\u20AC)")),
        libraryWith(snippetWith("Best regards", R"(smile \ud83d\ude00 done)")),
        libraryWith(snippetWith("Best regards", R"(\uD83D\uDE00)")),
        libraryWith(snippetWith("Best regards", R"(lone \ud83d high)")),
        libraryWith(snippetWith("Best regards", R"(lone \ude00 low)")),
        libraryWith(snippetWith("Best regards", R"(reversed \ude00\ud83d)")),
        libraryWith(snippetWith("Best regards", R"(high then text \ud83dx)")),
        libraryWith(snippetWith("Best regards", R"(bad \x escape)")),
        libraryWith(snippetWith("Best regards", R"(short \u12 escape)")),
        libraryWith(snippetWith("Best regards", R"(trailing \)")),
        libraryWith(snippetWith("Best regards", "raw\ttab")), libraryWith(snippetWith("Best regards", "raw\nline")),
        libraryWith(snippetWith("Best regards", "del \x7f")),
        libraryWith(snippetWith("Best regards", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80")),
        libraryWith(snippetWith("Best regards", "bad \xC3")), libraryWith(snippetWith("Best regards", "bad \xFF")),
        libraryWith(snippetWith("Best regards", "overlong \xC0\xAF")),
        libraryWith(snippetWith("Best regards", "overlong \xE0\x80\xAF")),
        libraryWith(snippetWith("Best regards", "surrogate \xED\xA0\x80")),
        libraryWith(snippetWith("Best regards", "beyond \xF4\x90\x80\x80")),
        libraryWith(snippetWith("Best regards", "nonchar \xEF\xBF\xBE \xEF\xB7\x90")),
        libraryWith(snippetWith("Best regards", "bom \xEF\xBB\xBF inside")),
        libraryWith(snippetWith("Best regards", "\xEF\xBB\xBF\xEF\xBB\xBF" "bom first")),
        libraryWith(snippetWith("Best regards", "\\n\xEF\xBB\xBF" "bom after an escape")),
        libraryWith(snippetWith("Best regards", "\xEF\xBB\xBF" "bom before an escape\\n")),
        "{\"\xEF\xBB\xBFversion\": 7}", "{\"\xEF\xBB\xBFversion\": \"x\"}",
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "\xEF\xBB\xBF" "2026-03-14T08:26:53Z")),
        libraryWith(snippetWith("2026-03-14T08:26:53Z", "\xEF\xBB\xBF" "2026-03-14T08:26:53.5Z")),
        libraryWith(snippetWith("Best regards", QByteArray("nul \0 inside", 12))),
        // Unknown keys anywhere, deeply nested ones, and unknown values of every kind.
        libraryWith(snippetWith(R"("enabled": true)", R"("enabled": true, "color": {"r": [1, 2.5e3, -0.0, true, false, null, "x"]})")),
        libraryWith(snippetText, R"(, "future": {"a": {"b": {"c": [[[[]]]]}}}, "more": [])"),
        "{\"future\": " + QByteArray(40, '[') + QByteArray(40, ']') + "}",
        "{\"future\": " + QByteArray(2000, '[') + QByteArray(2000, ']') + "}",
        "{\"future\": " + QByteArray(2000, '[') + QByteArray(1999, ']') + "}",
        R"({"future": 1e999})", R"({"future": -1e-999})", R"({"future": 01})", R"({"future": [1,]})",
        R"({"future": "\ud800"})", R"({"future": "bad \q"})", R"({"future": tru})", R"({"future": nul})",
        R"({"future\u0000": 1})", "{\"future\": \"\xFF\"}", "{\"\xFF\": 1}",
        // Settings: every key, ranges, numbers for the delay, the bundle list.
        R"({"settings": {"clipboardRestoreDelay": 0.5, "dailyBackup": false, "didFinishOnboarding": true,
            "excludedBundleIDs": ["org.kde.konsole", "firefox"], "expandImmediately": false,
            "expansionEnabled": false, "inlineSearchEnabled": false, "inlineSearchKeyCode": 7,
            "inlineSearchModifiers": 4294967295, "menuShowsSnippets": false, "pauseKeyCode": 0,
            "pauseModifiers": 1, "playSoundOnExpand": true, "prefix": ";;", "quickAddKeyCode": 2,
            "quickAddModifiers": 3, "undoWithBackspace": false}})",
        R"({"settings": {"inlineSearchKeyCode": 4294967296}})", R"({"settings": {"inlineSearchKeyCode": -1}})",
        R"({"settings": {"inlineSearchKeyCode": 7.0}})", R"({"settings": {"inlineSearchKeyCode": 7.5}})",
        R"({"settings": {"clipboardRestoreDelay": 1}})", R"({"settings": {"clipboardRestoreDelay": -0}})",
        R"({"settings": {"clipboardRestoreDelay": -0.0}})", R"({"settings": {"clipboardRestoreDelay": 1e308}})",
        R"({"settings": {"clipboardRestoreDelay": 4.9e-324}})", R"({"settings": {"clipboardRestoreDelay": 1e-400}})",
        R"({"settings": {"clipboardRestoreDelay": 0.1000000000000000055511151231257827}})",
        R"({"settings": {"clipboardRestoreDelay": 9007199254740993}})",
        R"({"settings": {"clipboardRestoreDelay": 12345678901234567890}})",
        R"({"settings": {"clipboardRestoreDelay": "0.5"}})", R"({"settings": {"excludedBundleIDs": ["a", null]}})",
        R"({"settings": {"excludedBundleIDs": "a"}})", R"({"settings": {"excludedBundleIDs": null}})",
        R"({"settings": {"Prefix": 5, "prefix": "!"}})",
        // Groups: the prefix absent, null, empty and of the wrong type; required keys missing.
        R"({"groups": [{"enabled": true, "id": "00000000-0000-0000-0000-000000000001", "name": "A", "snippets": [], "prefix": ""}]})",
        R"({"groups": [{"enabled": true, "id": "00000000-0000-0000-0000-000000000001", "name": "A", "snippets": [], "prefix": null}]})",
        R"({"groups": [{"enabled": true, "id": "00000000-0000-0000-0000-000000000001", "name": "A", "snippets": [], "prefix": 5}]})",
        R"({"groups": [{"enabled": true, "id": "00000000-0000-0000-0000-000000000001", "name": "A"}]})",
        R"({"groups": [{"enabled": true, "id": "00000000-0000-0000-0000-000000000001", "snippets": [], "name": null}]})",
        R"({"groups": [{"id": "00000000-0000-0000-0000-000000000001", "name": "A", "snippets": [null], "enabled": true}]})",
        // A later error in the syntax wins over an earlier one in the records, and the first
        // record error in reading order wins over one earlier in the file.
        libraryWith(snippetWith(R"("label": "Signature",)", ""), R"(, "version": 3,})"),
        libraryWith(snippetWith(R"("label": "Signature",)", ""), R"(, "version": "three")"),
        libraryWith(snippetWith(R"("label": "Signature")", R"("label": 1)")) + " trailing",
    };
    for (const QByteArray &json : cases)
        EXPECT_EQ(direct(json), reference(json)) << json.toStdString();
}

// Small damage anywhere in a real file: a byte dropped, doubled or replaced by one that matters
// to JSON.
TEST(LibraryReader, DamagedFilesGetTheTreeReadersVerdict)
{
    StoreData data;
    data.version = 3;
    data.expansionCount = 42;
    data.settings.excludedWindowClasses = {QStringLiteral("org.kde.konsole")};
    data.groups = LibraryReader::read(libraryWith(snippetText + "," + snippetText)).groups;
    data.groups[0].prefix = QStringLiteral(";");
    data.groups[0].snippets[1].content = QStringLiteral("Line\n\"quoted\" \U0001F600 caf\u00e9");
    const QByteArray original = data.encode();
    static const char replacements[] = {'"', '\\', '{', '}', '[', ']', ',', ':', '0', '9', '-', '.', 'e',
                                        'n', 't', 'f', 'u', ' ', '\n', '\0', '\x80', '\xC3', '\xFF'};
    QRandomGenerator random(15);
    for (int round = 0; round < 3000; ++round) {
        QByteArray json = original;
        const qsizetype at = random.bounded(json.size());
        switch (random.bounded(3)) {
        case 0: json.remove(at, 1); break;
        case 1: json.insert(at, json.at(at)); break;
        default: json[at] = replacements[random.bounded(int(sizeof replacements))]; break;
        }
        ASSERT_EQ(direct(json), reference(json)) << "round " << round << "\n" << json.toStdString();
    }
}

} // namespace
