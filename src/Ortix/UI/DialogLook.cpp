#include "UI/DialogLook.h"

#include "UI/ApplicationAppearance.h"
#include "UI/Contrast.h"
#include "UI/ControlStyle.h"
#include "UI/PaletteEnvironment.h"
#include "UI/SystemSymbol.h"
#include "UI/View.h"

#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

namespace DialogLook {

namespace {

constexpr int symbolSize = 40;

// Styles the dialog's controls each time it shows: file panels make theirs only then.
class ControlsOnShow final : public QObject
{
public:
    explicit ControlsOnShow(QWidget *dialog)
        : QObject(dialog)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ControlStyle::apply(static_cast<QWidget *>(watched));
        return false;
    }
};

// The surfaces of the look now, under the tint of the window the dialog comes from. The dialog
// sets its surfaces as its own roles, which a change of the application's palette leaves as they
// were: they are dropped first, so the roles start from the application's palette of this look.
void surface(QWidget *dialog)
{
    const Palette palette = PaletteEnvironment::paletteFor(dialog->parentWidget());
    dialog->setPalette(QPalette());
    View::palette(dialog, palette);
    dialog->setPalette(ControlStyle::surfaced(dialog->palette(), palette, palette.window.resolved()));
}

// Runs `restyle` on every change of look for as long as `dialog` lives: a question can stay open
// while the theme setting or the desktop's preference changes.
template <typename Restyle>
void followLook(QWidget *dialog, Restyle restyle)
{
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        QObject::connect(look, &ApplicationAppearance::darkChanged, dialog, restyle);
}

void setIrreversibleSymbol(QMessageBox *box)
{
    const Palette palette = PaletteEnvironment::paletteFor(box->parentWidget());
    const QColor warn = Contrast::reaching(palette.warn.resolved(), box->palette().color(QPalette::WindowText),
                                           palette.window.resolved());
    box->setIconPixmap(SystemSymbol::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                            QSize(symbolSize, symbolSize), warn, box->devicePixelRatioF()));
}

} // namespace

void dress(QWidget *dialog)
{
    if (!qobject_cast<QFileDialog *>(dialog))
        frame(dialog);
    surface(dialog);
    followLook(dialog, [dialog] { surface(dialog); });
    ControlStyle::apply(dialog);
    new ControlsOnShow(dialog);
}

void frame(QWidget *dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(QGuiApplication::applicationDisplayName());
}

void markIrreversible(QMessageBox *box)
{
    setIrreversibleSymbol(box);
    followLook(box, [box] { setIrreversibleSymbol(box); });
}

} // namespace DialogLook
