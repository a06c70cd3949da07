#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class AppearanceSettings;
class LocalizationManager;
class OnboardingDemoView;
class OnboardingStepDots;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ReducedMotion;
class Store;

// The first-run window's content: four steps, one at a time, above a footer with Back, the step
// dots and Continue (Start on the last step).
//  0 welcome: the icon, a welcome text and three points, with the library's trigger prefix;
//  1 keyboard access: whether the program can watch and type keys here, tested again every
//    1.5 s, with the way to ask for it;
//  2 library: join the library waiting in the sync client's folder, add the example group, or
//    start empty;
//  3 the demonstration, which also asks for the expansion engine to start.
// Nothing blocks moving on. Start only runs the finish callback: recording the end of onboarding,
// the engine, the window and the manager are the caller's business.
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int totalSteps = 4;
    static constexpr int viewWidth = 640;
    static constexpr int viewHeight = 560;
    static constexpr std::chrono::milliseconds permissionPollInterval{1500};

    // What the view asks of the rest of the program; each may be left empty.
    struct Services
    {
        // Whether the program can watch and type keys now (the X11 runtime is usable).
        std::function<bool()> isAccessGranted;
        // The "check access" button: logs the request and opens the help page.
        std::function<void()> requestAccess;
        // The "reset and try again" link.
        std::function<void()> resetAndRetry;
        // Runs each time the demonstration step comes on screen.
        std::function<void()> startEngine;
        // The desktop's reduced-motion setting; motion is full without one.
        const ReducedMotion *reducedMotion = nullptr;
    };

    // `initialStep` 0 to 2 shows that step, anything else the demonstration; `demoFrozenAt`
    // freezes the demonstration at that many seconds.
    OnboardingView(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance, int initialStep,
                   std::optional<double> demoFrozenAt, std::function<void()> onFinished, Services services,
                   QWidget *parent = nullptr);

    int step() const { return m_step; }
    bool keyboardAccessGranted() const { return m_keyboardAccessGranted; }
    std::optional<QString> setupSummary() const { return m_setupSummary; }
    const QTimer &permissionTimer() const { return m_permissionTimer; }
    // The demonstration while the demonstration step shows; null otherwise.
    OnboardingDemoView *demo() const { return m_demo; }

    // Back, Continue and Start, as the footer's buttons do.
    void goBack();
    void goOn();

    // One tick of the permission timer.
    void refreshAccess();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum class Ink;

    void rebuild();
    void restyle();
    QWidget *makeWelcome();
    QWidget *makePermission();
    QWidget *makeLibrarySetup();
    QWidget *makeDemo();
    QWidget *makeFooter();
    QLabel *makeTitle(const QString &key, QWidget *parent);
    QLabel *makeText(const QString &text, int maxWidth, QWidget *parent);
    QPushButton *makeButton(const QString &key, const char *name, QWidget *parent);
    // A symbol in the success colour or the accent, drawn again with each change of look.
    QLabel *makeSymbol(const QString &symbol, int size, bool succeeds, QWidget *parent);
    void paintSymbol(QLabel *label) const;
    // Colours `widget` as `ink` in the present look, and again after each change of look.
    void setInk(QWidget *widget, Ink ink) const;
    void paintInk(QWidget *widget) const;
    void setSummary(const QString &summary);
    void primaryPressed();
    bool isLastStep() const { return m_step >= totalSteps - 1; }

    Store &m_store;
    const LocalizationManager &m_loc;
    const AppearanceSettings &m_appearance;
    const std::optional<double> m_demoFrozenAt;
    std::function<void()> m_onFinished;
    Services m_services;

    int m_step = 0;
    bool m_keyboardAccessGranted = false;
    std::optional<QString> m_setupSummary;
    QTimer m_permissionTimer;

    QVBoxLayout *m_contentLayout = nullptr;
    QPointer<QWidget> m_page;
    // Inside m_page; cleared whenever the page goes.
    OnboardingDemoView *m_demo = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_primary = nullptr;
    OnboardingStepDots *m_dots = nullptr;
    // The step whose page is on show, to tell a new step from a redraw of the same one.
    int m_pageStep = -1;
};
