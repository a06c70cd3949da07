#include "Keys/KeyboardPrefixTable.h"
#include "Localization/LocalizationManager.h"
#include "App/SelfCheck.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A copy of the shipped resource bundle and keyboard table that a test may break.
class SelfCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString source = QStringLiteral(":/") + LocalizationManager::resourceBundleName;
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = bundle() + u'/' + QDir(source).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).absolutePath());
            ASSERT_TRUE(QFile::copy(file, target));
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
        ASSERT_TRUE(QFile::copy(QString::fromLatin1(KeyboardPrefixTable::resourcePath), keyboardTable()));
        QFile::setPermissions(keyboardTable(), QFile::ReadOwner | QFile::WriteOwner);

        inputs.defaultsFolder = root.path() + QStringLiteral("/defaults");
        inputs.resourceBundle = bundle();
        inputs.preferredLanguages = [] { return QStringList({QStringLiteral("en-US")}); };
        inputs.keyboardTablePath = keyboardTable();
        inputs.readKeyboard = [] { return std::optional<KeyboardReach>(); };
    }

    QString bundle() const { return root.path() + QStringLiteral("/Ortix_Ortix.bundle"); }
    QString keyboardTable() const { return root.path() + QStringLiteral("/keyboard-prefixes.json"); }

    void rewriteJson(const QString &path, const std::function<void(QJsonObject &)> &change)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        change(object);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(object).toJson());
    }

    QTemporaryDir root;
    SelfCheck::Inputs inputs;
};

TEST_F(SelfCheckTest, AllTablesLoadedGiveTheSuccessLineWithEveryLanguageInOrder)
{
    inputs.readKeyboard = [] {
        KeyboardReach reach;
        reach.layoutID = QStringLiteral("de");
        reach.plain = {QStringLiteral("#"), QStringLiteral("a")};
        return std::optional<KeyboardReach>(reach);
    };
    const SelfCheck::Report report = SelfCheck::run(inputs);
    EXPECT_TRUE(report.passed);
    EXPECT_EQ(report.exitStatus(), 0);
    EXPECT_EQ(report.text,
              QStringLiteral("selfcheck OK: it=Snippet en=Snippets es=Fragmentos ru=Сниппеты pt-BR=Trechos "
                             "de=Textbausteine fr=Extraits keyboard=de \u2192 # (table)\n"))
        << report.text.toStdString();
}

TEST_F(SelfCheckTest, AnUnreadableKeyboardIsNoFailure)
{
    const SelfCheck::Report report = SelfCheck::run(inputs);
    EXPECT_TRUE(report.passed);
    EXPECT_TRUE(report.text.endsWith(QStringLiteral(" keyboard=?\n")));
}

TEST_F(SelfCheckTest, ATableWithoutTheProbeKeyGivesTheKeyBack)
{
    rewriteJson(bundle() + QStringLiteral("/fr.lproj/Localizable.json"),
                [](QJsonObject &table) { table.remove(QStringLiteral("tab.snippets")); });
    const SelfCheck::Report report = SelfCheck::run(inputs);
    EXPECT_FALSE(report.passed);
    EXPECT_EQ(report.exitStatus(), 1);
    EXPECT_EQ(report.text,
              QStringLiteral("selfcheck FAILED:\n  fr: resource bundle not loaded (got the key back)\n"));
}

TEST_F(SelfCheckTest, AMissingLanguageFolderFallsBackToEnglishAndIsCaught)
{
    ASSERT_TRUE(QDir(bundle() + QStringLiteral("/fr.lproj")).removeRecursively());
    const SelfCheck::Report report = SelfCheck::run(inputs);
    EXPECT_FALSE(report.passed);
    EXPECT_EQ(report.text, QStringLiteral("selfcheck FAILED:\n  fr table did not load (== en)\n"));
}

TEST_F(SelfCheckTest, AMissingOrIncompleteKeyboardTableFailsWithOneText)
{
    const QString expected =
        QStringLiteral("selfcheck FAILED:\n  keyboard-prefixes.json not found in the resource bundle\n");
    bool readerAsked = false;
    inputs.readKeyboard = [&readerAsked] {
        readerAsked = true;
        return std::optional<KeyboardReach>();
    };
    QFile shipped(QString::fromLatin1(KeyboardPrefixTable::resourcePath));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QJsonObject complete = QJsonDocument::fromJson(shipped.readAll()).object();

    for (const char *key : {"layouts", "jis", "candidates", "lastResort"}) {
        QJsonObject incomplete = complete;
        incomplete.remove(QString::fromLatin1(key));
        QFile table(keyboardTable());
        ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
        table.write(QJsonDocument(incomplete).toJson());
        table.close();
        EXPECT_EQ(SelfCheck::run(inputs).text, expected) << key;
    }
    QFile table(keyboardTable());
    ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    table.write("{not json");
    table.close();
    EXPECT_EQ(SelfCheck::run(inputs).text, expected);

    QFile::remove(keyboardTable());
    EXPECT_EQ(SelfCheck::run(inputs).text, expected);
    EXPECT_FALSE(readerAsked);
}

TEST_F(SelfCheckTest, EveryFailureIsListedInTheOrderFound)
{
    rewriteJson(bundle() + QStringLiteral("/it.lproj/Localizable.json"),
                [](QJsonObject &table) { table.remove(QStringLiteral("tab.snippets")); });
    ASSERT_TRUE(QDir(bundle() + QStringLiteral("/de.lproj")).removeRecursively());
    QFile::remove(keyboardTable());
    const SelfCheck::Report report = SelfCheck::run(inputs);
    EXPECT_EQ(report.text, QStringLiteral("selfcheck FAILED:\n"
                                          "  it: resource bundle not loaded (got the key back)\n"
                                          "  de table did not load (== en)\n"
                                          "  keyboard-prefixes.json not found in the resource bundle\n"));
}

TEST_F(SelfCheckTest, ARunLeavesOnlyTheLastLanguageInItsScratchSuite)
{
    UserDefaults stale(QString::fromLatin1(SelfCheck::scratchSuiteName), inputs.defaultsFolder);
    stale.set(QStringLiteral("left.over"), true);
    stale.sync();

    ASSERT_TRUE(SelfCheck::run(inputs).passed);
    UserDefaults after(QString::fromLatin1(SelfCheck::scratchSuiteName), inputs.defaultsFolder);
    after.sync();
    EXPECT_EQ(after.keys(), QStringList({LocalizationManager::languageDefaultsKey}));
    EXPECT_EQ(after.stringValue(LocalizationManager::languageDefaultsKey), QStringLiteral("fr"));
}

} // namespace
