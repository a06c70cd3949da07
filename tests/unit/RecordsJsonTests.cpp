#include "Model/StoreData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString idA = QStringLiteral("6f1c2b8e-3d4a-4b5c-9e7f-0a1b2c3d4e5f");
const QString idB = QStringLiteral("00000000-0000-0000-0000-000000000001");

QDateTime utc(const char *iso)
{
    QDateTime date = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    date.setTimeSpec(Qt::UTC);
    return date;
}

QJsonObject snippetJson()
{
    return QJsonObject{
        {"id", idA},
        {"abbreviation", "sig"},
        {"content", "Best regards"},
        {"label", "Signature"},
        {"caseSensitive", false},
        {"enabled", true},
        {"createdAt", "2026-03-14T08:26:53Z"},
        {"modifiedAt", "2026-03-15T10:00:00Z"},
    };
}

QJsonObject groupJson(const QJsonArray &snippets = {snippetJson()})
{
    return QJsonObject{{"id", idB}, {"name", "Mail"}, {"enabled", true}, {"snippets", snippets}};
}

QByteArray documentWith(const QJsonObject &group)
{
    return QJsonDocument(QJsonObject{{"version", 3}, {"groups", QJsonArray{group}}}).toJson();
}

QByteArray documentWithSnippet(const QJsonObject &snippet)
{
    return documentWith(groupJson({snippet}));
}

QByteArray documentWithSettings(const QJsonObject &settings)
{
    return QJsonDocument(QJsonObject{{"settings", settings}}).toJson();
}

QString decodeError(const QByteArray &json)
{
    try {
        StoreData::decode(json);
    } catch (const JsonDecodeError &error) {
        return error.message();
    }
    return QStringLiteral("(decoded)");
}

Snippet sampleSnippet()
{
    return Snippet{QUuid::fromString(idA), QStringLiteral("sig"), QStringLiteral("Best regards"),
                   QStringLiteral("Signature"), false, false, true, utc("2026-03-14T08:26:53"),
                   utc("2026-03-15T10:00:00")};
}

TEST(StoreDataDecode, EmptyObjectReadsAsNewLibrary)
{
    const StoreData data = StoreData::decode("{}");
    EXPECT_EQ(data.version, 1);
    EXPECT_TRUE(data.groups.isEmpty());
    EXPECT_EQ(data.settings, AppSettings());
    EXPECT_EQ(data.expansionCount, 0);

    const StoreData nulls = StoreData::decode(
        R"({"version": null, "groups": null, "settings": null, "expansionCount": null})");
    EXPECT_EQ(nulls.version, 1);
    EXPECT_TRUE(nulls.groups.isEmpty());
    EXPECT_EQ(nulls.settings, AppSettings());
    EXPECT_EQ(nulls.expansionCount, 0);
}

TEST(StoreDataDecode, ReadsEveryField)
{
    const StoreData data = StoreData::decode(documentWith(groupJson()));
    ASSERT_EQ(data.groups.size(), 1);
    const SnippetGroup &group = data.groups.first();
    EXPECT_EQ(group.id, QUuid::fromString(idB));
    EXPECT_EQ(group.name, QStringLiteral("Mail"));
    EXPECT_TRUE(group.enabled);
    EXPECT_EQ(group.prefix, std::nullopt);
    ASSERT_EQ(group.snippets.size(), 1);
    EXPECT_EQ(group.snippets.first(), sampleSnippet());
    EXPECT_EQ(data.version, 3);
}

TEST(StoreDataDecode, FailuresNameThePlace)
{
    QJsonObject noLabel = snippetJson();
    noLabel.remove("label");
    QJsonObject nullContent = snippetJson();
    nullContent["content"] = QJsonValue::Null;
    QJsonObject stringFlag = snippetJson();
    stringFlag["caseSensitive"] = "yes";
    QJsonObject numberAdapt = snippetJson();
    numberAdapt["adaptCase"] = 1;
    QJsonObject badDate = snippetJson();
    badDate["createdAt"] = "14/03/2026";
    QJsonObject noZone = snippetJson();
    noZone["createdAt"] = "2026-03-14T08:26:53";
    QJsonObject impossibleDay = snippetJson();
    impossibleDay["createdAt"] = "2026-02-30T08:26:53Z";
    QJsonObject bracedId = snippetJson();
    bracedId["id"] = "{" + idA + "}";
    QJsonObject numberPrefix = groupJson();
    numberPrefix["prefix"] = 5;
    QJsonObject noSnippets = groupJson();
    noSnippets.remove("snippets");

    struct Case { QByteArray json; QString message; } cases[] = {
        {documentWithSnippet(noLabel), "groups[0].snippets[0].label: missing"},
        {documentWithSnippet(nullContent), "groups[0].snippets[0].content: null where a value is required"},
        {documentWithSnippet(stringFlag), "groups[0].snippets[0].caseSensitive: expected a boolean, found a string"},
        {documentWithSnippet(numberAdapt), "groups[0].snippets[0].adaptCase: expected a boolean, found a number"},
        {documentWithSnippet(badDate), "groups[0].snippets[0].createdAt: not an ISO 8601 date and time such as 2026-03-14T08:26:53Z"},
        {documentWithSnippet(noZone), "groups[0].snippets[0].createdAt: not an ISO 8601 date and time such as 2026-03-14T08:26:53Z"},
        {documentWithSnippet(impossibleDay), "groups[0].snippets[0].createdAt: not an ISO 8601 date and time such as 2026-03-14T08:26:53Z"},
        {documentWithSnippet(bracedId), "groups[0].snippets[0].id: not a UUID of the form 8-4-4-4-12 hexadecimal digits"},
        {documentWith(numberPrefix), "groups[0].prefix: expected a string, found a number"},
        {documentWith(noSnippets), "groups[0].snippets: missing"},
        {R"({"groups": [1]})", "groups[0]: expected an object, found a number"},
        {R"({"groups": {}})", "groups: expected an array, found an object"},
        {R"({"version": "3"})", "version: expected a whole number, found a string"},
        {R"({"version": 2.5})", "version: expected a whole number, found 2.5"},
        {R"({"version": 1e19})", "version: 1e+19 is out of range (a signed 64-bit whole number)"},
        {R"({"expansionCount": 1.5})", "expansionCount: expected a whole number, found 1.5"},
        {R"({"expansionCount": 1e19})", "expansionCount: 1e+19 is out of range (a signed 64-bit whole number)"},
        {R"({"settings": []})", "settings: expected an object, found an array"},
        {documentWithSettings({{"inlineSearchKeyCode", -1}}), "settings.inlineSearchKeyCode: -1 is out of range (0 to 4294967295)"},
        {documentWithSettings({{"pauseModifiers", qint64(4294967296)}}), "settings.pauseModifiers: 4294967296 is out of range (0 to 4294967295)"},
        {documentWithSettings({{"quickAddKeyCode", 1.5}}), "settings.quickAddKeyCode: expected a whole number, found 1.5"},
        {documentWithSettings({{"clipboardRestoreDelay", "0.5"}}), "settings.clipboardRestoreDelay: expected a number, found a string"},
        {documentWithSettings({{"excludedBundleIDs", QJsonArray{"org.kde.konsole", QJsonValue::Null}}}),
         "settings.excludedBundleIDs[1]: expected a string, found null"},
        {documentWithSettings({{"prefix", false}}), "settings.prefix: expected a string, found a boolean"},
        {"[]", "top level: expected an object, found an array"},
        {"", "not valid JSON at byte 0 (line 1, column 1): illegal value"},
        {R"({"version": 3,})", "not valid JSON at byte 15 (line 1, column 16): object is missing after a comma"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeError(c.json), c.message) << c.json.toStdString();
}

// A NUL byte pasted into a hand-edited file used to be read past and blamed on a later key
// ("groups[0].enabled: missing"); the byte itself is what the user has to find.
TEST(StoreDataDecode, ARawNulByteIsNamedWhereItStands)
{
    // "~" stands for the NUL byte in these texts.
    const auto withNul = [](QByteArray text) { return text.replace('~', '\0'); };
    const struct {
        QByteArray json;
        const char *message;
    } cases[] = {
        {withNul("{\"groups\": [{\"id\": \"" + idB.toUtf8() + "\", \"name\": \"Ma~il\", \"enabled\": true, \"snippets\": []}]}"),
         "not valid JSON at byte 70 (line 1, column 71): a NUL byte (0x00), which JSON does not allow"},
        // Lines and columns as an editor counts them: characters, not bytes.
        {withNul("{\n  \"version\": 3,\n  \"x\": \"\xc3\xa9\xc3\xa9~\"\n}"),
         "not valid JSON at byte 30 (line 3, column 11): a NUL byte (0x00), which JSON does not allow"},
        {withNul("{\"version\": 3}~"), "not valid JSON at byte 14 (line 1, column 15): a NUL byte (0x00), which JSON does not allow"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeError(c.json), QString::fromLatin1(c.message)) << c.json.toStdString();
}

TEST(StoreDataDecode, AcceptsWholeNumbersInRangeAsTheyStand)
{
    const StoreData data = StoreData::decode(
        R"({"version": 7, "expansionCount": -4, "settings": {"inlineSearchKeyCode": 4294967295,
            "pauseKeyCode": 12.0, "clipboardRestoreDelay": 0}})");
    EXPECT_EQ(data.version, 7);
    EXPECT_EQ(data.expansionCount, -4);
    EXPECT_EQ(data.settings.inlineSearchKeyCode, 4294967295u);
    EXPECT_EQ(data.settings.pauseKeyCode, 12u);
    EXPECT_EQ(data.settings.clipboardRestoreDelay, 0.0);
    // A version beyond 32 bits is a newer schema, not an unreadable document.
    EXPECT_EQ(StoreData::decode(R"({"version": 3000000000})").version, 3000000000);
}

TEST(StoreDataDecode, ReadsDatesWithFractionsAndOffsets)
{
    struct Case { const char *text; QDateTime expected; } cases[] = {
        {"2026-03-14T08:26:53Z", utc("2026-03-14T08:26:53")},
        {"2026-03-14T08:26:53.250Z", utc("2026-03-14T08:26:53.250")},
        {"2026-03-14T08:26:53.1239Z", utc("2026-03-14T08:26:53.123")},
        {"2026-03-14T09:26:53+01:00", utc("2026-03-14T08:26:53")},
        {"2026-03-14T03:56:53-0430", utc("2026-03-14T08:26:53")},
        {"2026-03-14T00:26:53-08", utc("2026-03-14T08:26:53")},
    };
    for (const auto &c : cases) {
        QJsonObject snippet = snippetJson();
        snippet["createdAt"] = c.text;
        const Snippet read = Snippet::fromJson(snippet);
        EXPECT_EQ(read.createdAt, c.expected) << c.text;
        EXPECT_EQ(read.createdAt.timeSpec(), Qt::UTC) << c.text;
    }
    // The written form is read on a path of its own; its impossible values fail alike.
    for (const char *text : {"0000-01-01T00:00:00Z", "2026-13-01T00:00:00Z", "2026-03-14T24:00:00Z",
                             "2026-03-14T08:60:00Z", "2026-03-14T08:26:5xZ", "2026-03-14 08:26:53Z"}) {
        QJsonObject snippet = snippetJson();
        snippet["createdAt"] = text;
        EXPECT_THROW(Snippet::fromJson(snippet), JsonDecodeError) << text;
    }
    QJsonObject upperId = snippetJson();
    upperId["id"] = idA.toUpper();
    EXPECT_EQ(Snippet::fromJson(upperId).id, QUuid::fromString(idA));
    // A date whose offset carries it past the years the file can hold cannot be read.
    QJsonObject early = snippetJson();
    early["createdAt"] = "0001-01-01T00:30:00+01:00";
    EXPECT_THROW(Snippet::fromJson(early), JsonDecodeError);
}

TEST(SnippetJson, AdaptCaseIsOptionalAndWrittenOnlyWhenTrue)
{
    const Snippet read = Snippet::fromJson(snippetJson());
    EXPECT_FALSE(read.adaptCase);
    EXPECT_FALSE(read.toJson().contains("adaptCase"));

    QJsonObject nullAdapt = snippetJson();
    nullAdapt["adaptCase"] = QJsonValue::Null;
    EXPECT_FALSE(Snippet::fromJson(nullAdapt).adaptCase);

    QJsonObject withAdapt = snippetJson();
    withAdapt["adaptCase"] = true;
    const Snippet adapting = Snippet::fromJson(withAdapt);
    EXPECT_TRUE(adapting.adaptCase);
    EXPECT_EQ(adapting.toJson().value("adaptCase"), QJsonValue(true));
}

TEST(SnippetGroupJson, PrefixAbsentNullOrEmpty)
{
    QJsonObject nullPrefix = groupJson();
    nullPrefix["prefix"] = QJsonValue::Null;
    for (const QJsonObject &json : {groupJson(), nullPrefix}) {
        const SnippetGroup group = SnippetGroup::fromJson(json);
        EXPECT_EQ(group.prefix, std::nullopt);
        EXPECT_FALSE(group.toJson().contains("prefix"));
        EXPECT_EQ(StoreData::requiredVersion({group}), 2);
    }

    QJsonObject emptyPrefix = groupJson();
    emptyPrefix["prefix"] = "";
    const SnippetGroup group = SnippetGroup::fromJson(emptyPrefix);
    EXPECT_EQ(group.prefix, std::optional<QString>(QString()));
    EXPECT_EQ(group.toJson().value("prefix"), QJsonValue(QString()));
    EXPECT_EQ(StoreData::requiredVersion({SnippetGroup::fromJson(groupJson()), group}), 3);
    EXPECT_EQ(StoreData::requiredVersion({}), 2);
}

TEST(AppSettingsJson, AbsentKeysKeepDefaultsAndAllKeysAreWritten)
{
    EXPECT_EQ(AppSettings::fromJson(QJsonObject()), AppSettings());

    AppSettings expected;
    expected.prefix = QStringLiteral(";");
    EXPECT_EQ(AppSettings::fromJson(QJsonObject{{"prefix", ";"}}), expected);

    const QJsonObject written = AppSettings().toJson();
    EXPECT_EQ(written.size(), 17);
    EXPECT_EQ(written.value("prefix"), QJsonValue("\\"));
    EXPECT_EQ(written.value("quickAddModifiers"), QJsonValue(6400));
    EXPECT_EQ(AppSettings::fromJson(written), AppSettings());
}

TEST(StoreDataJson, UnknownKeysAreIgnoredAndDroppedOnWrite)
{
    QJsonObject snippet = snippetJson();
    snippet["color"] = "red";
    QJsonObject group = groupJson({snippet});
    group["icon"] = "star";
    const QJsonObject document{{"future", true},
                               {"groups", QJsonArray{group}},
                               {"settings", QJsonObject{{"newSetting", 1}, {"Prefix", 5}}}};
    const StoreData data = StoreData::decode(QJsonDocument(document).toJson());
    EXPECT_EQ(data.settings, AppSettings());   // keys are case-sensitive: "Prefix" is not "prefix"
    const QByteArray written = data.encode();
    for (const char *key : {"future", "color", "icon", "newSetting", "Prefix"})
        EXPECT_FALSE(written.contains(key)) << key;
}

TEST(StoreDataEncode, SortedIndentedUtcToTheWholeSecond)
{
    Snippet snippet = sampleSnippet();
    snippet.createdAt = QDateTime::fromString(QStringLiteral("2026-03-14T09:26:53.789+01:00"), Qt::ISODateWithMs);
    snippet.content = QStringLiteral("Grüße ✓");
    StoreData data;
    data.version = 3;
    data.groups = {SnippetGroup{QUuid::fromString(idB), QStringLiteral("Mail"), true, {snippet}, QStringLiteral(";")}};
    data.settings.excludedWindowClasses = {QStringLiteral("org.kde.konsole")};
    data.expansionCount = 42;

    const QByteArray expected = QStringLiteral(R"({
    "expansionCount": 42,
    "groups": [
        {
            "enabled": true,
            "id": "00000000-0000-0000-0000-000000000001",
            "name": "Mail",
            "prefix": ";",
            "snippets": [
                {
                    "abbreviation": "sig",
                    "caseSensitive": false,
                    "content": "Grüße ✓",
                    "createdAt": "2026-03-14T08:26:53Z",
                    "enabled": true,
                    "id": "6f1c2b8e-3d4a-4b5c-9e7f-0a1b2c3d4e5f",
                    "label": "Signature",
                    "modifiedAt": "2026-03-15T10:00:00Z"
                }
            ]
        }
    ],
    "settings": {
        "clipboardRestoreDelay": 0.35,
        "dailyBackup": true,
        "didFinishOnboarding": false,
        "excludedBundleIDs": [
            "org.kde.konsole"
        ],
        "expandImmediately": true,
        "expansionEnabled": true,
        "inlineSearchEnabled": true,
        "inlineSearchKeyCode": 44,
        "inlineSearchModifiers": 256,
        "menuShowsSnippets": true,
        "pauseKeyCode": 35,
        "pauseModifiers": 6400,
        "playSoundOnExpand": false,
        "prefix": ";",
        "quickAddKeyCode": 1,
        "quickAddModifiers": 6400,
        "undoWithBackspace": true
    },
    "version": 3
}
)").toUtf8();
    data.settings.prefix = QStringLiteral(";");
    EXPECT_EQ(QString::fromUtf8(data.encode()), QString::fromUtf8(expected));

    const StoreData again = StoreData::decode(data.encode());
    EXPECT_EQ(again.groups.first().snippets.first().createdAt, utc("2026-03-14T08:26:53"));
    EXPECT_EQ(again.encode(), data.encode());
}

TEST(StoreDataEncode, RefusesValuesTheFileCannotHold)
{
    struct Case { StoreData data; QString message; };
    StoreData undated;
    Snippet noDate = sampleSnippet();
    noDate.modifiedAt = QDateTime();
    undated.groups = {SnippetGroup{QUuid::fromString(idB), QStringLiteral("Mail"), true, {sampleSnippet(), noDate}, std::nullopt}};
    StoreData farFuture;
    Snippet future = sampleSnippet();
    future.createdAt = QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC);
    farFuture.groups = {SnippetGroup{QUuid::fromString(idB), QStringLiteral("Mail"), true, {future}, std::nullopt}};
    StoreData badDelay;
    badDelay.settings.clipboardRestoreDelay = std::nan("");

    const Case cases[] = {
        {undated, "groups[0].snippets[1].modifiedAt: not a valid date"},
        {farFuture, "groups[0].snippets[0].createdAt: date outside the years 1 to 9999"},
        {badDelay, "settings.clipboardRestoreDelay: not a finite number"},
    };
    for (const Case &c : cases) {
        try {
            c.data.encode();
            ADD_FAILURE() << "encoded: " << c.message.toStdString();
        } catch (const JsonEncodeError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

TEST(SnippetDerived, DisplayTitleAndCaseMatching)
{
    Snippet snippet = sampleSnippet();
    snippet.label = QString();
    EXPECT_EQ(snippet.displayTitle(), QStringLiteral("sig"));
    snippet.label = QStringLiteral(" ");
    EXPECT_EQ(snippet.displayTitle(), QStringLiteral(" "));

    struct Case { bool caseSensitive; bool adaptCase; bool expected; } cases[] = {
        {false, false, true}, {false, true, true}, {true, true, true}, {true, false, false},
    };
    for (const auto &c : cases) {
        snippet.caseSensitive = c.caseSensitive;
        snippet.adaptCase = c.adaptCase;
        EXPECT_EQ(snippet.matchesCaseInsensitively(), c.expected) << c.caseSensitive << c.adaptCase;
    }
}

TEST(AppSettingsDerived, ExclusionIsExactAndCaseSensitive)
{
    AppSettings settings;
    settings.excludedWindowClasses = {QStringLiteral("org.kde.Konsole")};
    EXPECT_FALSE(settings.isExcluded(std::nullopt));
    EXPECT_TRUE(settings.isExcluded(QStringLiteral("org.kde.Konsole")));
    EXPECT_FALSE(settings.isExcluded(QStringLiteral("org.kde.konsole")));
    EXPECT_FALSE(settings.isExcluded(QStringLiteral("org.kde")));
}

TEST(AppSettingsDerived, CleanedPrefixKeepsTwoSymbols)
{
    struct Case { QString input; QString expected; } cases[] = {
        {QStringLiteral(" ;;a"), QStringLiteral(";;")},
        {QStringLiteral("ab"), QString()},
        {QStringLiteral("\\\\\\"), QStringLiteral("\\\\")},
        {QStringLiteral("\u00e9,"), QStringLiteral(",")},
        {QStringLiteral("e\u0301,"), QStringLiteral(",")},            // a letter with a combining mark
        {QStringLiteral("\n\t\u00a0#"), QStringLiteral("#")},          // line breaks and no-break space are whitespace
        {QStringLiteral("1\u0663\u2167!"), QStringLiteral("!")},       // digits, Arabic-Indic and Roman numerals
        {QStringLiteral("\U0001F600@x!"), QStringLiteral("\U0001F600@")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppSettings::cleanedPrefix(c.input), c.expected) << c.input.toStdString();
}

TEST(RecordHashing, EqualValuesHashAlike)
{
    const Snippet a = sampleSnippet();
    Snippet b = sampleSnippet();
    EXPECT_EQ(qHash(a), qHash(b));
    b.label = QStringLiteral("Other");
    EXPECT_EQ(QSet<Snippet>({a, b, sampleSnippet()}).size(), 2);

    const SnippetGroup unset{QUuid::fromString(idB), QStringLiteral("Mail"), true, {a}, std::nullopt};
    SnippetGroup empty = unset;
    empty.prefix = QString();
    EXPECT_NE(unset, empty);
    EXPECT_EQ(QSet<SnippetGroup>({unset, empty, unset}).size(), 2);

    AppSettings zero;
    zero.clipboardRestoreDelay = 0.0;
    AppSettings negativeZero;
    negativeZero.clipboardRestoreDelay = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
    EXPECT_EQ(QSet<AppSettings>({AppSettings(), zero}).size(), 2);
}

} // namespace
