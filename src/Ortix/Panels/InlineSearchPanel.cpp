#include "Panels/InlineSearchPanel.h"

#include "Desktop/KeyboardReturn.h"
#include "Panels/HeldKeyEvents.h"
#include "Panels/InlineSearchView.h"
#include "Panels/PanelPlacement.h"
#include "Platform/Compositing.h"
#include "Platform/FrontApplicationService.h"
#include "Platform/HotKeyService.h"
#include "UI/AppearanceSettings.h"
#include "UI/Palette.h"
#include "UI/View.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace {

// Some window managers hand the focus back to the previous window right after mapping a new one;
// asking once more a moment later wins it for good.
constexpr int secondActivationDelayMs = 120;

} // namespace

QPointer<InlineSearchPanel> InlineSearchPanel::s_open;

InlineSearchPanel::InlineSearchPanel(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                                     const PanelActivation &activation, PickHandler onPick)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_activation(activation)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a compositing manager transparent pixels show black: the window is then opaque and
    // takes the rounded shape itself (below).
    const bool compositing = Platform::compositingManagerRunning();
    setAttribute(Qt::WA_TranslucentBackground, compositing);
    setObjectName(QStringLiteral("inlineSearchPanel"));

    if (activation.windowManager) {
        const Platform::FrontApplication front = activation.windowManager->frontApplication();
        if (front.isValid())
            m_previous = front;
    }

    m_view = new InlineSearchView(
        store, loc,
        [this, onPick = std::move(onPick)](const Snippet &snippet) {
            // Closing first asks the previous application back to the front before the caller
            // starts typing into it.
            const std::optional<Platform::FrontApplication> target = m_previous;
            m_picked = true;
            close();
            onPick(snippet, target);
        },
        [this] { close(); }, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFixedSize(InlineSearchView::width, InlineSearchView::height);

    if (!compositing) {
        m_view->setTranslucent(false);
        setMask(roundedMask(size(), InlineSearchView::cornerRadius));
    }

    // The selected row in the accent of every other window, following a change of palette.
    const auto takePalette = [this, &appearance] { View::palette(this, Palette::named(appearance.palette())); };
    takePalette();
    connect(&appearance, &AppearanceSettings::paletteChanged, this, takePalette);
}

QBitmap InlineSearchPanel::roundedMask(const QSize &size, qreal radius)
{
    QBitmap mask(size);
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRect(QPoint(0, 0), size), radius, radius);
    return mask;
}

InlineSearchPanel *InlineSearchPanel::open(Store &store, const LocalizationManager &loc,
                                           const AppearanceSettings &appearance, const PanelActivation &activation,
                                           PickHandler onPick, Platform::HotKeyService *heldKeys)
{
    auto *panel = new InlineSearchPanel(store, loc, appearance, activation, std::move(onPick));
    if (heldKeys && heldKeys->isHoldingKeys()) {
        panel->m_heldKeys = heldKeys;
        panel->m_holdOwned = true;
        // Keys that come in once the palette is active go straight in, not after the next one;
        // from the event loop, so that ending the hold can read what the server still sends.
        connect(
            heldKeys, &Platform::HotKeyService::keyHeld, panel,
            [panel] {
                if (panel->isActiveWindow())
                    panel->typeHeldKeys();
            },
            Qt::QueuedConnection);
        // A window manager that never activates the palette still gets it the keys, by the time
        // the hold has ended by itself: they were typed for it.
        QTimer::singleShot(Platform::HotKeyService::longestHoldMs, panel, &InlineSearchPanel::typeHeldKeys);
    }
    if (panel->m_heldKeys) {
        // The window made (not shown yet) and watched before any key can reach it.
        panel->m_watchedWindow = quint32(panel->winId());
        heldKeys->watchKeysOf(panel->m_watchedWindow);
        panel->windowHandle()->installEventFilter(panel);
    }
    // A third of the way down: the list grows downwards from the search field.
    PanelPlacement::centreOnPointerScreen(panel, 1.0 / 3);
    activation.bringToFront(panel);

    QPointer<InlineSearchPanel> opened(panel);
    QTimer::singleShot(secondActivationDelayMs, panel, [opened] {
        // Only while this palette is still the open one: Escape pressed meanwhile closes for good.
        if (opened && s_open == opened)
            opened->m_activation.bringToFront(opened);
    });
    s_open = panel;
    return panel;
}

void InlineSearchPanel::toggle(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                               const PanelActivation &activation, Platform::HotKeyService &hotKeys, PickHandler onPick)
{
    if (InlineSearchPanel *opened = panel(); opened && opened->isVisible()) {
        // The hot key held the keyboards for a palette that is not coming: what was typed since
        // goes where the palette hands the keyboard back.
        const std::optional<Platform::FrontApplication> previous = opened->m_previous;
        opened->close();
        giveHeldKeysBack(hotKeys, activation.windowManager, previous);
        return;
    }
    open(store, loc, appearance, activation, std::move(onPick), &hotKeys);
}

void InlineSearchPanel::giveHeldKeysBack(Platform::HotKeyService &hotKeys, Platform::FrontApplicationService *windowManager,
                                         const std::optional<Platform::FrontApplication> &previous)
{
    if (!previous || !windowManager) {
        hotKeys.typeHeldKeysElsewhere();
        return;
    }
    // Typed (and, while the hold is on, held) once that window has the keyboard again, so they
    // reach it in order, ahead of the keys typed after them; the hold's own limit bounds the
    // wait. A hold begun meanwhile has typed them out already and is not ours to end.
    const QPointer<Platform::HotKeyService> hold(&hotKeys);
    const quint64 holdNumber = hotKeys.holdsBegun();
    KeyboardReturn::giveBack(*windowManager, *previous, &hotKeys, [hold, holdNumber](bool) {
        if (hold && hold->holdsBegun() == holdNumber)
            hold->typeHeldKeysElsewhere();
    });
}

InlineSearchPanel *InlineSearchPanel::panel()
{
    return s_open.data();
}

bool InlineSearchPanel::event(QEvent *event)
{
    // Later, once the activation has put the focus in the search field.
    if (event->type() == QEvent::WindowActivate && m_heldKeys)
        QTimer::singleShot(0, this, &InlineSearchPanel::typeHeldKeys);
    return QWidget::event(event);
}

bool InlineSearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched == windowHandle() && key && event->spontaneous()) {
        // Keys the server sent after the palette closed go to the window underneath (see
        // closeEvent); acting on one here too (Return picking a row) would type it twice.
        if (m_closed)
            return true;
        const auto *keyEvent = static_cast<const QKeyEvent *>(event);
        m_lastKey = Platform::HotKeyService::KeyStamp{quint32(keyEvent->timestamp()), keyEvent->nativeScanCode(),
                                                      event->type() == QEvent::KeyPress};
    }
    return QWidget::eventFilter(watched, event);
}

void InlineSearchPanel::typeHeldKeys()
{
    const QPointer<Platform::HotKeyService> hold = m_heldKeys;
    // Once this palette's hold is over, the keys it caught may still come in; the keys of a later
    // hold are not for this palette.
    if (!hold || !isVisible() || (!m_holdOwned && hold->isHoldingKeys()))
        return;
    const QPointer<InlineSearchPanel> self(this);
    // Keys typed while these go in are taken too; the keyboards go back only once none waits, so
    // no key overtakes one typed before it. A key that closes the palette (Escape, Return on a
    // find) leaves the rest to closeEvent.
    const auto typeWaiting = [&] {
        while (self && hold && isVisible()) {
            const std::optional<Platform::HotKeyService::HeldKey> key = hold->takeHeldKey();
            if (!key)
                break;
            HeldKeyEvents::typeInto(this, *key);
        }
        return self && hold && isVisible();
    };
    if (!typeWaiting() || !m_holdOwned)
        return;
    hold->releaseKeys();
    m_holdOwned = false;
    typeWaiting();
}

void InlineSearchPanel::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (s_open == this)
        s_open = nullptr;
    m_closed = true;
    if (m_heldKeys && (m_holdOwned || !m_heldKeys->isHoldingKeys())) {
        // The snippet picked is typed next, by keys the keyboards must not catch.
        if (m_picked && m_holdOwned)
            m_heldKeys->releaseKeys();
        // Keys typed on at once (the next one may be down before Escape is up) would otherwise
        // meet a window on its way out, or none, until the one underneath has the keyboard. Those
        // that came before the hold reached this palette, which is past handling them: they go
        // first, where the held ones go.
        if (!m_picked) {
            m_heldKeys->holdKeysNow();
            m_heldKeys->handOnKeysOf(m_watchedWindow, m_lastKey);
        } else {
            m_heldKeys->watchKeysOf(0);
        }
        m_holdOwned = false;
        giveHeldKeysBack(*std::exchange(m_heldKeys, nullptr), m_activation.windowManager, m_previous);
        return;
    }
    if (m_previous && m_activation.windowManager)
        m_activation.windowManager->activate(*m_previous, 0);
}
