#include "Panels/QuickAddWindow.h"
#include "Panels/PanelPlacement.h"

#include "Localization/LocalizationManager.h"
#include "Panels/QuickAddPanel.h"
#include "UI/AppearanceSettings.h"
#include "UI/ControlStyle.h"
#include "UI/Palette.h"
#include "UI/WindowChrome.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int edgeWidth = 1;

} // namespace

QuickAddWindow::QuickAddWindow(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                               const QString &text, QuickAddView::AddedHandler onAdded, const PanelActivation &activation)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_appearance(appearance)
    , m_activation(activation)
{
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = loc.localized(QStringLiteral("quickAdd.title"));
    setWindowTitle(title);
    WindowChrome::applyEmptyToolbar(this, QString::fromLatin1(QuickAddPanel::toolbarIdentifier));

    // One pixel all round for the panel's edge; the form's heading row carries the close button.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(edgeWidth, edgeWidth, edgeWidth, edgeWidth);
    layout->setSpacing(0);
    m_form = new QuickAddView(store, loc, appearance, text, [this] { close(); }, std::move(onAdded), this);
    connect(m_form, &QuickAddView::refused, this, [] { QApplication::beep(); });
    layout->addWidget(m_form);

    ControlStyle::apply(this);
    fitToForm();
}

void QuickAddWindow::setNotice(const QString &text)
{
    m_form->setNotice(text);
    fitToForm();
}

void QuickAddWindow::fitToForm()
{
    // Wrapped lines (a notice, the key hint) take the height they need at the form's width.
    const int formHeight =
        m_form->hasHeightForWidth() ? m_form->heightForWidth(QuickAddView::formWidth) : m_form->sizeHint().height();
    setFixedSize(QuickAddView::formWidth + 2 * edgeWidth, formHeight + 2 * edgeWidth);
}

void QuickAddWindow::present()
{
    PanelPlacement::centreOnPointerScreen(this);
    m_activation.bringToFront(this);
}

void QuickAddWindow::paintEvent(QPaintEvent *)
{
    // Without the window manager's frame the panel draws its own edge.
    const Palette palette = Palette::named(m_appearance.palette());
    QPainter painter(this);
    painter.fillRect(rect(), palette.window.resolved());
    painter.setPen(palette.line.resolved());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
