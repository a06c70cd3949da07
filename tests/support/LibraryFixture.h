#pragma once

#include "Localization/LocalizationManager.h"
#include "SnippetFixtures.h"
#include "Store/Store.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

// A library on a temporary file and the interface texts in English, for the panels and menus
// that read both. The store never watches its file.
class LibraryFixture : public ::testing::Test
{
protected:
    LibraryFixture()
        : store(folder.filePath(QStringLiteral("store.json")), defaults())
        , loc(defaults(), LocalizationManager::resourceBundle(), [] { return QStringList{QStringLiteral("en")}; })
    {
    }

    UserDefaults defaults() const { return UserDefaults(QStringLiteral("ortix.test"), folder.path()); }

    // A snippet last modified `minutes` after a fixed moment, so tests can order by recency.
    static Snippet modified(const QString &abbreviation, int minutes, std::initializer_list<Fixtures::Flag> flags = {},
                            const QString &label = QString())
    {
        Snippet snippet = Fixtures::snippet(abbreviation, flags, label);
        const QDateTime base(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
        snippet.createdAt = base;
        snippet.modifiedAt = base.addSecs(60 * minutes);
        return snippet;
    }

    static SnippetGroup named(const QString &name, const QList<Snippet> &snippets, bool enabled = true,
                              std::optional<QString> prefix = std::nullopt)
    {
        return Fixtures::group(snippets, std::move(prefix), enabled, name);
    }

    QTemporaryDir folder;
    Store store;
    LocalizationManager loc;
};
