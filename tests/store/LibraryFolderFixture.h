#pragma once

#include "Store/PrivateFiles.h"
#include "Store/Store.h"
#include "Model/StoreData.h"
#include "Store/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

// A home of its own for tests of relocation, sync and backups: the home folder (where the sync
// clients' folders live), the data home (the trash), the user defaults and the store's local
// support folder all sit in one temporary folder, so no test touches the real account.
class LibraryFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_savedHome = qgetenv("HOME");
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        QDir().mkpath(path("home"));
        qputenv("HOME", path("home").toUtf8());
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        m_defaults = std::make_unique<UserDefaults>(QString(), path("config"));
    }

    void TearDown() override
    {
        qputenv("HOME", m_savedHome);
        qputenv("XDG_DATA_HOME", m_savedDataHome);
    }

    QString path(const QString &relative) const { return m_root.filePath(relative); }
    QString path(const char *relative) const { return path(QString::fromUtf8(relative)); }
    QString support() const { return path("support"); }
    QString localLibrary() const { return path("support/store.json"); }

    std::unique_ptr<Store> makeStore(const QString &file, bool expectsExisting)
    {
        return std::make_unique<Store>(Store::Location{file, expectsExisting}, *m_defaults, support());
    }
    // The application's usual store: the local "store.json".
    std::unique_ptr<Store> makeLocalStore() { return makeStore(localLibrary(), false); }

    static SnippetGroup group(const QString &name, const QString &abbreviation = QStringLiteral("sig"))
    {
        const QDateTime when(QDate(2026, 3, 14), QTime(8, 26, 53), QTimeZone::utc());
        Snippet snippet;
        snippet.id = QUuid::createUuid();
        snippet.abbreviation = abbreviation;
        snippet.content = QStringLiteral("content of ") + name;
        snippet.createdAt = when;
        snippet.modifiedAt = when;
        SnippetGroup g;
        g.id = QUuid::createUuid();
        g.name = name;
        g.snippets = {snippet};
        return g;
    }

    static StoreData library(const QStringList &groupNames, int version = 2)
    {
        StoreData data;
        data.version = version;
        for (const QString &name : groupNames)
            data.groups.append(group(name));
        return data;
    }

    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    static void writeLibrary(const QString &file, const StoreData &data) { writeFile(file, data.encode()); }

    static QByteArray readFile(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    static QStringList groupNames(const QList<SnippetGroup> &groups)
    {
        QStringList names;
        for (const SnippetGroup &g : groups)
            names.append(g.name);
        return names;
    }
    static QStringList groupNamesInFile(const QString &file)
    {
        try {
            return groupNames(StoreData::decode(readFile(file)).groups);
        } catch (...) {
            return {QStringLiteral("<unreadable>")};
        }
    }

    // The safety copies with `tag` in the support folder.
    QStringList safetyCopies(const QString &tag) const
    {
        return QDir(support()).entryList({QStringLiteral("ortix-backup-") + tag + QStringLiteral("-*.json")},
                                         QDir::Files);
    }

    static QFile::Permissions groupAndOther(const QString &file)
    {
        return QFileInfo(file).permissions()
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
               | QFile::ExeOther);
    }

    UserDefaults &defaults() { return *m_defaults; }

private:
    QTemporaryDir m_root;
    QByteArray m_savedHome;
    QByteArray m_savedDataHome;
    std::unique_ptr<UserDefaults> m_defaults;
};
