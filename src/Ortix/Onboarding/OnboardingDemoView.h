#pragma once

#include "Onboarding/OnboardingDemoFrame.h"

#include <QElapsedTimer>

#include <chrono>
#include <QRectF>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <optional>

class AppearanceSettings;
class LocalizationManager;
class Store;

// The animated card of onboarding's last step: three scene tabs, a 520 x 190 card on which a
// trigger is typed and expanded, and a caption. It is simulated throughout: it never touches the
// expansion engine or the user's snippets; only the trigger prefix comes from the library.
//
// Playing, it redraws every 0.05 s (every second with reduced motion) the frame at the time since
// it was made, read from a monotonic clock so a wall clock set back cannot make it negative.
// Frozen at an instant (snapshot mode), it draws that instant and never refreshes.
class OnboardingDemoView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 520;
    static constexpr int cardHeight = 190;
    static constexpr std::chrono::milliseconds refreshInterval{50};
    static constexpr std::chrono::milliseconds reducedMotionRefreshInterval{1000};

    OnboardingDemoView(const Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                       std::optional<double> frozenAt, bool reduceMotion, QWidget *parent = nullptr);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

    // The instant drawn now, in seconds since the start (the frozen one when frozen).
    double frameTime() const;
    std::optional<double> frozenAt() const { return m_frozenAt; }
    // Null while frozen.
    const QTimer *refreshTimer() const { return m_frozenAt ? nullptr : &m_timer; }

    // Where the last paint put its parts, in the widget's coordinates: the scene tabs, the card,
    // the Tab and Return keycaps (form scene), the main caret and the fill-in panel (field scene).
    struct Geometry
    {
        QRectF tabs[OnboardingDemoFrame::sceneCount];
        QRectF card;
        QRectF tabKey;
        QRectF returnKey;
        QRectF caret;
        QRectF panel;
        // The form's labels as drawn, cut short only when the card has no room for them.
        QStringList formLabels;
    };
    const Geometry &lastGeometry() const { return m_geometry; }

    // The trigger prefix followed by the looked-up abbreviation of a scene.
    QString trigger(const QString &abbreviationKey) const;
    // Today's date in the long style of the interface language's locale.
    QString todaysDate() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawTabs(QPainter &painter, OnboardingDemoFrame::Scene current, qreal width);
    void drawDateScene(QPainter &painter, const QRectF &area, double local);
    void drawFieldScene(QPainter &painter, const QRectF &area, double local);
    void drawFormScene(QPainter &painter, const QRectF &area, double local);
    QRectF drawCaret(QPainter &painter, qreal x, qreal centreY, bool shown);
    QRectF drawKeycap(QPainter &painter, qreal x, qreal centreY, const QString &label, bool lit);
    qreal drawFormRow(QPainter &painter, const QRectF &area, qreal top, qreal labelWidth, const QString &label,
                      const QString &value, bool focused);
    int tabsHeight() const;
    int captionHeight() const;
    QString caption(OnboardingDemoFrame::Scene scene) const;

    const Store &m_store;
    const LocalizationManager &m_loc;
    const AppearanceSettings &m_appearance;
    const std::optional<double> m_frozenAt;
    bool m_reduceMotion = false;
    QElapsedTimer m_clock;
    QTimer m_timer;
    Geometry m_geometry;
};
