#pragma once

#include "Settings/SettingsView.h"
#include "Store/Store.h"

#include <QWidget>

// The banner of a library file changed outside while this device had unsaved edits: take the
// file's version, keep this device's, or keep both side by side. Each choice runs the store's
// resolution and reports what really happened: a resolution that failed or was refused says
// why, and the store keeps the conflict (and so this banner) for another choice.
class RemoteChangeView final : public QWidget
{
    Q_OBJECT

public:
    enum class Choice { takeTheirs, keepMine, keepBoth };

    // Hears what a choice did: the line that says so, and the store's result.
    using Resolved = std::function<void(const QString &message, const Store::ConflictResolution &result)>;

    // `message` is the page's sync message, written after each choice (through `resolved`) and
    // shown under the buttons.
    RemoteChangeView(Store &store, const LocalizationManager &loc, const std::optional<QString> &message,
                     Resolved resolved, QWidget *parent = nullptr);

    void resolve(Choice choice);

    // What the user reads after a resolution with this result.
    static QString outcomeText(const LocalizationManager &loc, Choice choice, const Store::ConflictResolution &result);

private:
    Store &m_store;
    const LocalizationManager &m_loc;
    Resolved m_resolved;
};
