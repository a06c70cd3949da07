#include "UI/DialogLook.h"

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

} // namespace

void dress(QWidget *dialog)
{
    if (!qobject_cast<QFileDialog *>(dialog))
        frame(dialog);
    const Palette palette = PaletteEnvironment::paletteFor(dialog->parentWidget());
    View::palette(dialog, palette);
    dialog->setPalette(ControlStyle::surfaced(dialog->palette(), palette, palette.window.resolved()));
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
    const Palette palette = PaletteEnvironment::paletteFor(box->parentWidget());
    const QColor warn = Contrast::reaching(palette.warn.resolved(), box->palette().color(QPalette::WindowText),
                                           palette.window.resolved());
    box->setIconPixmap(SystemSymbol::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                            QSize(symbolSize, symbolSize), warn, box->devicePixelRatioF()));
}

} // namespace DialogLook
