#pragma once

#include <QWidget>

#include <optional>

class AppearanceSettings;
class LocalizationManager;
class Store;
class WarningBanner;

// Says on the library page that the library is not there to edit: the file could not be read, the
// folder it lives in (a sync folder, another volume) cannot be reached, or it was changed
// elsewhere while this computer had unsaved edits, which then wait for the user's choice. Without
// it the page shows an empty library as if the user had no snippets, or takes edits that go
// nowhere. The ways out are on the settings page, which its button opens.
class LibraryProblemBanner final : public QWidget
{
    Q_OBJECT

public:
    LibraryProblemBanner(Store &store, LocalizationManager &loc, AppearanceSettings &appearance,
                         QWidget *parent = nullptr);

    // The one-line account of what is wrong, or none while the library is there.
    static std::optional<QString> headline(const Store &store, const LocalizationManager &loc);

    bool isNeeded() const;

Q_SIGNALS:
    // The library became unreadable, unavailable or changed elsewhere, or that was settled.
    void neededChanged();

private:
    void refresh();

    Store &m_store;
    LocalizationManager &m_loc;
    WarningBanner *m_banner = nullptr;
};
