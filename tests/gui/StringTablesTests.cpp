#include "Localization/StringBundle.h"
#include "Text/StringFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

#include <map>
#include <set>

// The string tables shipped in the resource bundle, checked against the list of keys the program
// looks up (resources/string-keys.txt) and against the sources that look them up.
namespace {

const QString resourceBundle = QStringLiteral(":/Ortix_Ortix.bundle");
const QStringList shippedLanguages = {
    QStringLiteral("it"), QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("ru"),
    QStringLiteral("pt-BR"), QStringLiteral("de"), QStringLiteral("fr"),
};

// The checkout this test was built from: the parent of its tests/ folder. (__FILE__ may be
// relative to the build folder, which would make the answer depend on where the test runs.)
QDir sourceRoot()
{
    QDir dir(QStringLiteral(QT_TESTCASE_SOURCEDIR));
    dir.cdUp();
    return dir;
}

using Signature = std::set<std::pair<int, StringFormat::Kind>>;

struct Registry
{
    std::map<QString, Signature> keys;
    QString error;
};

Registry readRegistry()
{
    Registry registry;
    QFile file(sourceRoot().filePath(QStringLiteral("resources/string-keys.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        registry.error = QStringLiteral("cannot read ") + file.fileName();
        return registry;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        Signature signature;
        if (fields.size() > 1) {
            const QStringList kinds = fields.at(1).split(u' ', Qt::SkipEmptyParts);
            for (int i = 0; i < kinds.size(); ++i)
                signature.insert({i + 1, kinds.at(i) == u"d" ? StringFormat::Kind::Integer : StringFormat::Kind::Object});
        }
        if (registry.keys.count(fields.at(0)))
            registry.error += QStringLiteral("listed twice: ") + fields.at(0) + u' ';
        registry.keys[fields.at(0)] = signature;
    }
    return registry;
}

Signature signatureOf(const QString &text)
{
    Signature signature;
    for (const StringFormat::Placeholder &p : StringFormat::placeholders(text))
        signature.insert({p.argument, p.kind});
    return signature;
}

QString describe(const Signature &signature)
{
    QStringList parts;
    for (const auto &[argument, kind] : signature)
        parts.append(QString::number(argument) + (kind == StringFormat::Kind::Integer ? u'd' : u'@'));
    parts.sort();
    return parts.join(u' ');
}

class StringTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registry = readRegistry();
        ASSERT_TRUE(registry.error.isEmpty()) << registry.error.toStdString();
        ASSERT_FALSE(registry.keys.empty());
    }
    Registry registry;
};

TEST_F(StringTables, RegistryKeysAreDottedLowerCamelCase)
{
    const QRegularExpression keyShape(QStringLiteral("^[a-z][a-zA-Z0-9]*(\\.[a-z][a-zA-Z0-9]*)+$"));
    for (const auto &[key, signature] : registry.keys)
        EXPECT_TRUE(keyShape.match(key).hasMatch()) << key.toStdString();
}

TEST_F(StringTables, EveryLanguageHasExactlyTheListedKeys)
{
    QSet<QString> listed;
    for (const auto &[key, signature] : registry.keys)
        listed.insert(key);
    for (const QString &language : shippedLanguages) {
        const auto bundle = StringBundle::open(resourceBundle + u'/' + language + QStringLiteral(".lproj"));
        ASSERT_TRUE(bundle) << "no language folder for " << language.toStdString();
        const QStringList keyList = bundle->keys();
        const QSet<QString> present(keyList.begin(), keyList.end());
        QStringList missing = (listed - present).values();
        QStringList extra = (present - listed).values();
        missing.sort();
        extra.sort();
        EXPECT_TRUE(missing.isEmpty()) << language.toStdString() << " lacks " << missing.join(u' ').toStdString();
        EXPECT_TRUE(extra.isEmpty()) << language.toStdString() << " has unlisted " << extra.join(u' ').toStdString();
    }
}

TEST_F(StringTables, TranslationsTakeExactlyTheListedArguments)
{
    for (const QString &language : shippedLanguages) {
        const auto bundle = StringBundle::open(resourceBundle + u'/' + language + QStringLiteral(".lproj"));
        ASSERT_TRUE(bundle);
        for (const auto &[key, expected] : registry.keys) {
            const std::optional<QString> text = bundle->text(key);
            if (!text)
                continue;   // reported by the key-set test
            EXPECT_FALSE(text->trimmed().isEmpty()) << language.toStdString() << " " << key.toStdString();
            const Signature actual = signatureOf(*text);
            EXPECT_EQ(actual, expected) << language.toStdString() << " " << key.toStdString() << ": takes ["
                                        << describe(actual).toStdString() << "], listed ["
                                        << describe(expected).toStdString() << "]";
        }
    }
}

// The program's self-check reads "tab.snippets" in every language and fails when a table gives
// the key back or the English text: each table must really be its own language.
TEST_F(StringTables, SelfCheckProbeDiffersInEveryLanguage)
{
    const QString probe = QStringLiteral("tab.snippets");
    const auto english = StringBundle::open(resourceBundle + QStringLiteral("/en.lproj"));
    ASSERT_TRUE(english);
    const std::optional<QString> englishText = english->text(probe);
    ASSERT_TRUE(englishText);
    for (const QString &language : shippedLanguages) {
        const auto bundle = StringBundle::open(resourceBundle + u'/' + language + QStringLiteral(".lproj"));
        ASSERT_TRUE(bundle);
        const std::optional<QString> text = bundle->text(probe);
        ASSERT_TRUE(text) << language.toStdString();
        EXPECT_NE(*text, probe) << language.toStdString();
        if (language != u"en") {
            EXPECT_NE(*text, *englishText) << language.toStdString();
        }
    }
}

// Keys written out in a lookup call must be listed (and so present in every table); keys put
// together at run time are listed by hand and checked by the tests of the code that builds them.
TEST_F(StringTables, EveryKeyLookedUpInTheSourcesIsListed)
{
    const QRegularExpression call(
        QStringLiteral("localized\\(\\s*(?:QStringLiteral\\(|QLatin1String(?:View)?\\(|QString\\()?\\s*u?\"([^\"]*)\""));
    const QDir sources = sourceRoot().filePath(QStringLiteral("src"));
    ASSERT_TRUE(sources.exists()) << sources.path().toStdString();
    int found = 0;
    QDirIterator files(sources.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
        const QString code = QString::fromUtf8(file.readAll());
        for (auto it = call.globalMatch(code); it.hasNext();) {
            const QString key = it.next().captured(1);
            ++found;
            EXPECT_TRUE(registry.keys.count(key)) << key.toStdString() << " looked up in " << path.toStdString();
        }
    }
    EXPECT_GT(found, 0) << "no lookup call found: the pattern no longer matches how the sources call it";
}

} // namespace
