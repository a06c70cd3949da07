#include "Store/PreferencesMigration.h"
#include "Store/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString marker = QString::fromLatin1(PreferencesMigration::doneKey);
const QString legacy = QStringLiteral("ortixlegacy.Ortix");

// A reader over fixed domains that also records which domains were asked for.
struct FakeDomains
{
    std::map<QString, QVariantMap> domains;
    QStringList asked;
    PreferencesMigration::DomainReader reader()
    {
        return [this](const QString &name) -> std::optional<QVariantMap> {
            asked.append(name);
            const auto it = domains.find(name);
            if (it == domains.end())
                return std::nullopt;
            return it->second;
        };
    }
};

class PreferencesMigrationTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    UserDefaults defaults{QString(), root.path()};
};

TEST_F(PreferencesMigrationTest, TheOlderDomainIsTheLegacyIdentifier)
{
    EXPECT_EQ(PreferencesMigration::previousDomains(), QStringList{legacy});
    EXPECT_EQ(marker, QStringLiteral("Ortix.preferencesMigratedFrom"));
}

TEST_F(PreferencesMigrationTest, NoOlderDomainLeavesAnEmptyMarkerAndNothingElse)
{
    defaults.set(QStringLiteral("kept"), 1);
    FakeDomains fake;
    EXPECT_EQ(PreferencesMigration::run(defaults, PreferencesMigration::previousDomains(), fake.reader()),
              std::nullopt);
    EXPECT_EQ(defaults.stringValue(marker), QString());
    EXPECT_EQ(defaults.keys(), (QStringList{marker, QStringLiteral("kept")}));
}

TEST_F(PreferencesMigrationTest, CopiesMissingKeysAndKeepsTheCurrentOnes)
{
    defaults.set(QStringLiteral("B"), QStringLiteral("mine"));
    FakeDomains fake;
    fake.domains[legacy] = {{QStringLiteral("A"), true}, {QStringLiteral("B"), QStringLiteral("theirs")},
                            {QStringLiteral("C"), QVariantList{1, 2}}};
    EXPECT_EQ(PreferencesMigration::run(defaults, {legacy}, fake.reader()), legacy);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("A")), true);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("B")), QStringLiteral("mine"));
    EXPECT_EQ(defaults.object(QStringLiteral("C")).toList().size(), 2);
    EXPECT_EQ(defaults.stringValue(marker), legacy);
}

TEST_F(PreferencesMigrationTest, AnEmptyDomainCountsAsMissingAndTheNextOneIsTried)
{
    FakeDomains fake;
    fake.domains[QStringLiteral("first")] = {};
    fake.domains[QStringLiteral("second")] = {{QStringLiteral("A"), 5}};
    fake.domains[QStringLiteral("third")] = {{QStringLiteral("Z"), 9}};
    const QStringList order{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
    EXPECT_EQ(PreferencesMigration::run(defaults, order, fake.reader()), QStringLiteral("second"));
    EXPECT_EQ(fake.asked, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(defaults.intValue(QStringLiteral("A")), 5);
    EXPECT_FALSE(defaults.contains(QStringLiteral("Z")));
    EXPECT_EQ(defaults.stringValue(marker), QStringLiteral("second"));

    UserDefaults onlyEmpty(QStringLiteral("other"), root.path());
    EXPECT_EQ(PreferencesMigration::run(onlyEmpty, {QStringLiteral("first")}, fake.reader()), std::nullopt);
    EXPECT_EQ(onlyEmpty.stringValue(marker), QString());
}

TEST_F(PreferencesMigrationTest, RunsOnceWhateverTheMarkerHolds)
{
    FakeDomains fake;
    for (const QString &existingMarker : {QString(), legacy}) {
        UserDefaults migrated(QStringLiteral("migrated-") + QString::number(existingMarker.size()), root.path());
        migrated.set(marker, existingMarker);
        fake.domains[legacy] = {{QStringLiteral("A"), 1}};
        fake.asked.clear();
        EXPECT_EQ(PreferencesMigration::run(migrated, {legacy}, fake.reader()), std::nullopt);
        EXPECT_TRUE(fake.asked.isEmpty());
        EXPECT_FALSE(migrated.contains(QStringLiteral("A")));
        EXPECT_EQ(migrated.stringValue(marker), existingMarker);
    }
}

TEST_F(PreferencesMigrationTest, ReadsTheOlderDomainFileBesideTheCurrentOneWithoutTouchingIt)
{
    const QString legacyPath = root.path() + QLatin1Char('/') + legacy + QStringLiteral(".json");
    const QByteArray legacyBytes =
        R"({"Ortix.device.uiLanguage": "it", "Ortix.device.expansionCount": 7, "Ortix.device.expansionEnabled": false})";
    {
        QFile file(legacyPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(legacyBytes);
    }
    const auto reader = PreferencesMigration::fileReader(root.path());
    EXPECT_EQ(reader(QStringLiteral("missing.domain")), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/missing.domain.json")));

    EXPECT_EQ(PreferencesMigration::run(defaults, PreferencesMigration::previousDomains(), reader), legacy);
    defaults.sync();
    UserDefaults reopened(QString(), root.path());
    EXPECT_EQ(reopened.stringValue(QStringLiteral("Ortix.device.uiLanguage")), QStringLiteral("it"));
    EXPECT_EQ(reopened.intValue(QStringLiteral("Ortix.device.expansionCount")), 7);
    EXPECT_EQ(reopened.boolValue(QStringLiteral("Ortix.device.expansionEnabled")), false);
    EXPECT_EQ(reopened.stringValue(marker), legacy);

    QFile file(legacyPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), legacyBytes);
}

TEST_F(PreferencesMigrationTest, AnOlderFileThatIsNotAnObjectIsNoDomain)
{
    for (const QByteArray &bytes : {QByteArray("[1]"), QByteArray("{oops"), QByteArray()}) {
        QFile file(root.path() + QStringLiteral("/bad.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(PreferencesMigration::fileReader(root.path())(QStringLiteral("bad")), std::nullopt);
    }
}

} // namespace
