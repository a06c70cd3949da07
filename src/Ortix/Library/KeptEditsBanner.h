#pragma once

#include <QWidget>

#include <functional>

class AppearanceSettings;
class LocalizationManager;
class Store;
class WarningBanner;

// Offers back the edits that an earlier run could not save at quit and kept in a copy: bring
// them into the library (beside whatever it holds now), show the copy in the file manager, or
// dismiss the offer for that copy. Shown on the library page and the settings page alike while
// such a copy waits; with several, the oldest first.
class KeptEditsBanner final : public QWidget
{
    Q_OBJECT

public:
    using Reveal = std::function<void(const QString &path)>;

    KeptEditsBanner(Store &store, LocalizationManager &loc, AppearanceSettings &appearance, Reveal reveal,
                    QWidget *parent = nullptr);

    bool isNeeded() const;

Q_SIGNALS:
    // A copy was brought back or dismissed, or the last one went.
    void neededChanged();

private:
    void refresh();
    void bringBack();

    Store &m_store;
    LocalizationManager &m_loc;
    Reveal m_reveal;
    WarningBanner *m_banner = nullptr;
    // Why the last try to bring the copy back failed; cleared once another copy is offered.
    QString m_failure;
    QString m_failedCopy;
};
