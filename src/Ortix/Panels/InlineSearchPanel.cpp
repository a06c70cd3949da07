#include "Panels/InlineSearchPanel.h"

#include "Panels/InlineSearchView.h"
#include "Platform/Compositing.h"
#include "Platform/FrontApplicationService.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QPainter>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Some window managers hand the focus back to the previous window right after mapping a new one;
// asking once more a moment later wins it for good.
constexpr int secondActivationDelayMs = 120;

} // namespace

QPointer<InlineSearchPanel> InlineSearchPanel::s_open;

InlineSearchPanel::InlineSearchPanel(Store &store, const LocalizationManager &loc, const PanelActivation &activation,
                                     PickHandler onPick)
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

InlineSearchPanel *InlineSearchPanel::open(Store &store, const LocalizationManager &loc, const PanelActivation &activation,
                                           PickHandler onPick)
{
    auto *panel = new InlineSearchPanel(store, loc, activation, std::move(onPick));
    positionNearTop(panel);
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

InlineSearchPanel *InlineSearchPanel::panel()
{
    return s_open.data();
}

void InlineSearchPanel::positionNearTop(QWidget *window)
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect visible = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    const int x = visible.x() + (visible.width() - size.width()) / 2;
    const int y = visible.y() + visible.height() / 3 - size.height() / 2;
    window->move(x, y);
}

void InlineSearchPanel::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (s_open == this)
        s_open = nullptr;
    if (m_previous && m_activation.windowManager)
        m_activation.windowManager->activate(*m_previous, 0);
}
