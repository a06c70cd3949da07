#pragma once

#include <QWidget>

#include <functional>

class KeyboardAccessMonitor;
class AppearanceSettings;
class BarButton;
class KeptEditsBanner;
class LibraryProblemBanner;
class LocalizationManager;
class MainWindowState;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Store;
class WarningBanner;

// The manager window's root: the top bar (page title and the settings, theme and pause buttons),
// the keyboard-access and pause banners, a divider, and the page: the library page or the
// settings page, as MainWindowState says. Each page is made afresh every time it is shown, so the
// library page starts again from its first selection after a visit to the settings.
class ManagerView final : public QWidget
{
    Q_OBJECT

public:
    // Makes the settings page each time it is shown; `back` returns to the library.
    using SettingsPageFactory = std::function<QWidget *(QWidget *parent, std::function<void()> back)>;

    // The smallest the view goes, unless its page needs more: the library's three panes side by
    // side, or a banner above it.
    static constexpr QSize minimumWindowSize{900, 560};
    static constexpr int topBarHeight = 52;

    ManagerView(Store &store, LocalizationManager &loc, AppearanceSettings &appearance,
                MainWindowState &windowState, KeyboardAccessMonitor &keyboardAccess, QWidget *parent = nullptr);

    // The settings page in place of the empty placeholder shown until one is set. When the
    // settings page shows, it is made again at once with the new factory.
    void setSettingsPageFactory(SettingsPageFactory factory);

    // Shows a file selected in the file manager (the copy of edits kept at quit): the desktop's
    // own way by default.
    void setFileRevealer(std::function<void(const QString &path)> reveal);

    // The page on screen: a SnippetsTab, the settings page, or the placeholder.
    QWidget *page() const { return m_page; }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *makeTopBar();
    QWidget *makePermissionBanner();
    QWidget *makePauseBanner();
    void showPage();
    void refresh();
    void restyle();
    void cycleTheme();
    void setExpansionEnabled(bool enabled);

    Store &m_store;
    LocalizationManager &m_loc;
    AppearanceSettings &m_appearance;
    MainWindowState &m_windowState;
    KeyboardAccessMonitor &m_keyboardAccess;
    SettingsPageFactory m_settingsFactory;

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    BarButton *m_settingsButton = nullptr;
    BarButton *m_themeButton = nullptr;
    BarButton *m_pauseButton = nullptr;
    WarningBanner *m_permissionBanner = nullptr;
    QWidget *m_pauseBanner = nullptr;
    LibraryProblemBanner *m_libraryProblem = nullptr;
    KeptEditsBanner *m_keptEdits = nullptr;
    std::function<void(const QString &path)> m_revealFile;
    QLabel *m_pauseText = nullptr;
    QLabel *m_pauseSymbol = nullptr;
    QPushButton *m_resumeButton = nullptr;
    QWidget *m_divider = nullptr;
    QVBoxLayout *m_stack = nullptr;
    QWidget *m_page = nullptr;
    bool m_pageIsSettings = false;
};
