#include "Store/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QJsonObject readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

class UserDefaultsTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString folder() const { return root.path() + QStringLiteral("/config/Ortix"); }
};

TEST_F(UserDefaultsTest, TypedGettersTellAbsentFromFalseAndZero)
{
    UserDefaults defaults(QString(), folder());
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("flag")).has_value());
    EXPECT_FALSE(defaults.intValue(QStringLiteral("count")).has_value());
    EXPECT_FALSE(defaults.object(QStringLiteral("flag")).isValid());
    EXPECT_FALSE(defaults.contains(QStringLiteral("flag")));

    defaults.set(QStringLiteral("flag"), false);
    defaults.set(QStringLiteral("count"), 0);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("flag")), std::optional<bool>(false));
    EXPECT_EQ(defaults.intValue(QStringLiteral("count")), std::optional<qint64>(0));
    EXPECT_TRUE(defaults.contains(QStringLiteral("flag")));
}

TEST_F(UserDefaultsTest, TypesSurviveTheFileAndAnotherTypeCountsAsAbsent)
{
    {
        UserDefaults defaults(QString(), folder());
        defaults.set(QStringLiteral("Ortix.device.expansionEnabled"), false);
        defaults.set(QStringLiteral("Ortix.device.expansionCount"), 12);
        defaults.set(QStringLiteral("ratio"), 0.25);
        defaults.set(QStringLiteral("Ortix.storeLocationPath"), QStringLiteral("/tmp/x.json"));
        defaults.set(QStringLiteral("stringTrue"), QStringLiteral("true"));
        defaults.set(QStringLiteral("list"), QVariantList{1, QStringLiteral("a")});
        defaults.sync();
    }
    const QJsonObject onDisk = readFile(folder() + QStringLiteral("/ortixapp.Ortix.json"));
    EXPECT_TRUE(onDisk.value(QStringLiteral("Ortix.device.expansionEnabled")).isBool());
    EXPECT_TRUE(onDisk.value(QStringLiteral("Ortix.device.expansionCount")).isDouble());
    EXPECT_TRUE(onDisk.value(QStringLiteral("stringTrue")).isString());

    UserDefaults reopened(QString(), folder());
    const auto key = [](const char *k) { return QString::fromLatin1(k); };
    struct Case
    {
        const char *key;
        std::optional<bool> boolean;
        std::optional<qint64> integer;
        std::optional<double> number;
        std::optional<QString> string;
    } cases[] = {
        {"Ortix.device.expansionEnabled", false, {}, {}, {}},
        {"Ortix.device.expansionCount", {}, 12, 12.0, {}},
        {"ratio", {}, {}, 0.25, {}},
        {"Ortix.storeLocationPath", {}, {}, {}, QStringLiteral("/tmp/x.json")},
        {"stringTrue", {}, {}, {}, QStringLiteral("true")},
        {"list", {}, {}, {}, {}},
        {"missing", {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(reopened.boolValue(key(c.key)), c.boolean);
        EXPECT_EQ(reopened.intValue(key(c.key)), c.integer);
        EXPECT_EQ(reopened.doubleValue(key(c.key)), c.number);
        EXPECT_EQ(reopened.stringValue(key(c.key)), c.string);
    }
    EXPECT_EQ(reopened.object(key("list")).toList().size(), 2);
}

TEST_F(UserDefaultsTest, SuitesAreSeparateFilesAndInstancesOfASuiteShareValues)
{
    UserDefaults standard(QString(), folder());
    UserDefaults snapshot(QStringLiteral("ortix.snapshot"), folder());
    UserDefaults snapshotAgain(QStringLiteral("ortix.snapshot"), folder());
    snapshot.set(QStringLiteral("Ortix.device.theme"), QStringLiteral("dark"));
    EXPECT_FALSE(standard.contains(QStringLiteral("Ortix.device.theme")));
    EXPECT_EQ(snapshotAgain.stringValue(QStringLiteral("Ortix.device.theme")), QStringLiteral("dark"));
    snapshot.sync();
    standard.sync();
    EXPECT_EQ(snapshot.filePath(), folder() + QStringLiteral("/ortix.snapshot.json"));
    EXPECT_TRUE(readFile(snapshot.filePath()).contains(QStringLiteral("Ortix.device.theme")));
    EXPECT_FALSE(readFile(standard.filePath()).contains(QStringLiteral("Ortix.device.theme")));
}

TEST_F(UserDefaultsTest, RemoveForgetsTheKeyInTheFile)
{
    UserDefaults defaults(QString(), folder());
    defaults.set(QStringLiteral("Ortix.storeLocationPath"), QStringLiteral("/a"));
    defaults.sync();
    defaults.remove(QStringLiteral("Ortix.storeLocationPath"));
    defaults.sync();
    EXPECT_FALSE(defaults.contains(QStringLiteral("Ortix.storeLocationPath")));
    EXPECT_FALSE(readFile(defaults.filePath()).contains(QStringLiteral("Ortix.storeLocationPath")));
    UserDefaults reopened(QString(), folder());
    EXPECT_FALSE(reopened.contains(QStringLiteral("Ortix.storeLocationPath")));
}

QFile::Permissions groupAndOther(const QString &path)
{
    return QFileInfo(path).permissions()
        & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
           | QFile::ExeOther);
}

TEST_F(UserDefaultsTest, FileIsPrivateInAPrivateFolder)
{
    UserDefaults defaults(QString(), folder());
    defaults.set(QStringLiteral("k"), 1);
    defaults.sync();
    EXPECT_TRUE(defaults.isUsable());
    EXPECT_EQ(groupAndOther(defaults.filePath()), QFile::Permissions());
    EXPECT_EQ(groupAndOther(folder()), QFile::Permissions());
    EXPECT_EQ(groupAndOther(root.path() + QStringLiteral("/config")), QFile::Permissions());
    EXPECT_TRUE(QFileInfo(folder()).permissions().testFlag(QFile::ExeOwner));
}

TEST_F(UserDefaultsTest, CorruptFileReadsAsEmptyAndIsReportedUnusable)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const char *content : {"{not json", "[1,2]"}) {
        SCOPED_TRACE(content);
        const QString suite = QStringLiteral("broken-") + QString::number(qHash(QByteArray(content)));
        QFile file(folder() + QLatin1Char('/') + suite + QStringLiteral(".json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        UserDefaults defaults(suite, folder());
        EXPECT_TRUE(defaults.keys().isEmpty());
        EXPECT_FALSE(defaults.isUsable());
    }
}

TEST(UserDefaultsLocation, DefaultFolderIsOrtixInTheConfigHome)
{
    EXPECT_TRUE(UserDefaults::defaultFolder().endsWith(QStringLiteral("/Ortix")));
    EXPECT_EQ(UserDefaults::standardSuiteName, QStringLiteral("ortixapp.Ortix"));
}

} // namespace
