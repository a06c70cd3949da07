#include "Store/StoreMessages.h"
#include "StoreTestSupport.h"
#include "Text/StringFormat.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

using namespace StoreTesting;

namespace {

// A file of the checkout this test was built from (its tests/ folder is the test source folder).
QString sourceFile(const QString &relative)
{
    QDir dir(QStringLiteral(QT_TESTCASE_SOURCEDIR));
    dir.cdUp();
    return dir.filePath(relative);
}

QString argumentsOf(const QString &text)
{
    QStringList kinds;
    for (const StringFormat::Placeholder &placeholder : StringFormat::placeholders(text)) {
        while (kinds.size() < placeholder.argument)
            kinds.append(QString());
        kinds[placeholder.argument - 1] =
            placeholder.kind == StringFormat::Kind::Integer ? QStringLiteral("d") : QStringLiteral("@");
    }
    return kinds.join(QLatin1Char(' '));
}

// The store's messages are keys of the application's string tables: each is listed with the
// arguments its English text takes, and the English table says exactly what the store says
// without a translation.
TEST(StoreMessages, AreListedKeysWhoseEnglishIsTheEnglishTable)
{
    QFile registry(sourceFile(QStringLiteral("resources/string-keys.txt")));
    ASSERT_TRUE(registry.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> listed;
    for (const QString &line : QString::fromUtf8(registry.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        listed.insert(fields.at(0), fields.value(1));
    }
    QFile table(QStringLiteral(":/Ortix_Ortix.bundle/en.lproj/Localizable.json"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QJsonObject english = QJsonDocument::fromJson(table.readAll()).object();

    const QStringList keys = StoreMessages::keys();
    ASSERT_FALSE(keys.isEmpty());
    for (const QString &key : keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(key.startsWith(QStringLiteral("store.")));
        ASSERT_TRUE(listed.contains(key));
        EXPECT_EQ(listed.value(key), argumentsOf(StoreMessages::english(key)));
        EXPECT_EQ(english.value(key).toString(), StoreMessages::english(key));
        // No cloud service the program does not use.
        EXPECT_FALSE(StoreMessages::english(key).contains(QStringLiteral("iCloud"), Qt::CaseInsensitive));
    }
}

using StoreMessagesInTheInterfaceLanguage = StoreTest;

TEST_F(StoreMessagesInTheInterfaceLanguage, FollowTheTextsTheApplicationHandsOver)
{
    const auto english = qScopeGuard([] { StoreMessages::setTexts({}); });
    ASSERT_TRUE(QDir().mkpath(libraryFile));   // a folder where the library file should be
    StoreMessages::setTexts({{QStringLiteral("store.file.isFolder"), QStringLiteral("Ordner statt Datei: %@")}});
    const auto store = open();
    ASSERT_TRUE(store->loadFailure().has_value());
    EXPECT_EQ(store->loadFailure()->message, QStringLiteral("Ordner statt Datei: ") + libraryFile);
    // A key the texts lack keeps its English.
    EXPECT_EQ(StoreMessages::text(QStringLiteral("store.encodeFailed")), QStringLiteral("Could not encode the library."));

    StoreMessages::setTexts({});
    EXPECT_EQ(open()->loadFailure()->message,
              QStringLiteral("Could not read %1: it is a folder, not a library file").arg(libraryFile));
}

// The reader's account of what is wrong in the file is part of the load failure, and so in the
// interface language with the rest of it.
TEST_F(StoreMessagesInTheInterfaceLanguage, TheReadersDetailIsTranslatedToo)
{
    const auto english = qScopeGuard([] { StoreMessages::setTexts({}); });
    QFile table(QStringLiteral(":/Ortix_Ortix.bundle/de.lproj/Localizable.json"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QJsonObject german = QJsonDocument::fromJson(table.readAll()).object();
    QHash<QString, QString> texts;
    for (const QString &key : StoreMessages::keys())
        texts.insert(key, german.value(key).toString());
    StoreMessages::setTexts(texts);

    const struct {
        QByteArray content;
        QString detail;
    } cases[] = {
        {QByteArray("{\"version\": 3}\0", 15), QStringLiteral("kein gültiges JSON bei Byte 14 (Zeile 1, Spalte 15)")},
        {"{\"version\": 3,}", QStringLiteral("kein gültiges JSON bei Byte 15 (Zeile 1, Spalte 16): ")},
        {"{\"groups\": [{}]}", QStringLiteral("groups[0].id: fehlt")},
        {"{\"version\": \"3\"}", QStringLiteral("version: erwartet: eine ganze Zahl, gefunden: eine Zeichenkette")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        writeLibraryBytes(c.content);
        const auto store = open();
        ASSERT_TRUE(store->loadFailure().has_value());
        EXPECT_TRUE(store->loadFailure()->message.contains(c.detail)) << store->loadFailure()->message.toStdString();
    }
}

} // namespace
