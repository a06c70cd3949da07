#include "Panels/FillInPanelWindow.h"

#include "Panels/PanelPlacement.h"
#include "Panels/PanelTitleStrip.h"

#include "Panels/FillInFormView.h"
#include "Keys/ModifierKeys.h"
#include "Localization/LocalizationManager.h"
#include "Logging/Log.h"
#include "UI/ControlStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Activating a window while another program still holds the focus can lose to the window manager
// finishing that program's activation; the second try comes after it.
constexpr auto activationRetryDelay = 150ms;

QString trueOrFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

FillInPanelWindow::FillInPanelWindow(const QString &title, const QList<FillField> &fields,
                                     const LocalizationManager &loc, FillInPanel::Completion completion,
                                     const PanelActivation &activation)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_completion(std::move(completion))
    , m_activation(activation)
{
    setObjectName(QString::fromLatin1(FillInPanel::toolbarIdentifier));
    const QString shownTitle = title.isEmpty() ? loc.localized(QStringLiteral("fillin.title")) : title;
    setWindowTitle(shownTitle);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTitleStrip(shownTitle, loc.localized(QStringLiteral("menu.closeWindow"))));
    m_form = new FillInFormView(
        fields, loc, [this](const MacroParser::FillValues &values) { finish(values); },
        [this] { finish(std::nullopt); });
    layout->addWidget(m_form);

    ControlStyle::apply(this);
    setFixedSize(panelWidth, m_form->fittingHeight() + titleStripHeight);
}

FillInPanelWindow::~FillInPanelWindow()
{
    if (m_finished || !m_completion)
        return;
    // Reported from the event loop, when weak holders already see the panel gone.
    QMetaObject::invokeMethod(
        qApp, [completion = std::move(m_completion)] { completion(std::nullopt); }, Qt::QueuedConnection);
}

QWidget *FillInPanelWindow::makeTitleStrip(const QString &title, const QString &closeName)
{
    auto *strip = new PanelTitleStrip;
    strip->setFixedHeight(titleStripHeight);
    // The title stands where the fields start, over them, with no band above it.
    strip->row()->setContentsMargins(18, 8, 10, 0);

    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("title"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    strip->row()->addWidget(label, 1);

    connect(strip->addCloseButton(closeName), &QToolButton::clicked, this, &QWidget::close);
    return strip;
}

void FillInPanelWindow::present()
{
    PanelPlacement::centreOnPointerScreen(this);
    m_activation.bringToFront(this);
    QTimer::singleShot(activationRetryDelay, this, [this] {
        if (m_finished)
            return;
        m_activation.bringToFront(this);
        const bool appActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        Log::write(QStringLiteral("panel key=") + trueOrFalse(isActiveWindow()) + QStringLiteral(" appActive=")
                   + trueOrFalse(appActive));
    });
}

void FillInPanelWindow::finish(const std::optional<MacroParser::FillValues> &values)
{
    if (m_finished)
        return;
    m_finished = true;
    // Closing comes back through closeEvent, which now finds the panel finished.
    close();
    if (m_completion) {
        const FillInPanel::Completion completion = std::move(m_completion);
        m_completion = nullptr;
        completion(values);
    }
    deleteLater();
}

void FillInPanelWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    finish(std::nullopt);
}

void FillInPanelWindow::keyPressEvent(QKeyEvent *event)
{
    // A key Qt has no name for (a fifth-level shift, say) passes like a modifier, without a beep.
    if (ModifierKeys::isModifierKey(event->key()) || event->key() == Qt::Key_unknown) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT keyRefused();
}

void FillInPanelWindow::paintEvent(QPaintEvent *)
{
    // Without the window manager's frame the panel draws its own edge.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(ControlStyle::outline(palette()));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
