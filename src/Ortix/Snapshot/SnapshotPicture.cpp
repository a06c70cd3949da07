#include "Snapshot/SnapshotPicture.h"

#include "Menus/TrayController.h"

#include <QBuffer>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace SnapshotPicture {

namespace {

constexpr int stripScale = 4;
constexpr int rowWidth = 102;
constexpr int rowHeight = 28;
constexpr int cellWidth = 34;
constexpr QSize iconSize{22, 22};

} // namespace

QImage picture(QWidget *widget, std::optional<qreal> cornerRadius)
{
    widget->ensurePolished();
    if (widget->layout())
        widget->layout()->activate();
    const QPixmap grabbed = widget->grab();
    if (grabbed.isNull())
        return QImage();
    QImage result(grabbed.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    if (cornerRadius) {
        const qreal ratio = grabbed.devicePixelRatio();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(result.rect()), *cornerRadius * ratio, *cornerRadius * ratio);
        painter.setClipPath(clip);
    }
    QPixmap unscaled = grabbed;
    unscaled.setDevicePixelRatio(1.0);
    painter.drawPixmap(0, 0, unscaled);
    painter.end();
    result.setDevicePixelRatio(grabbed.devicePixelRatio());
    return result;
}

QImage trayIcons()
{
    QImage strip(rowWidth * stripScale, 2 * rowHeight * stripScale, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    const struct {
        int top;
        QColor background;
        bool dark;
    } rows[] = {
        {0, QColor::fromRgbF(0.93f, 0.93f, 0.93f), false},
        {rowHeight, QColor::fromRgbF(0.16f, 0.16f, 0.16f), true},
    };
    const struct {
        bool paused;
        bool warning;
    } icons[] = {{false, false}, {true, false}, {false, true}};
    for (const auto &row : rows) {
        painter.fillRect(QRect(0, row.top * stripScale, rowWidth * stripScale, rowHeight * stripScale), row.background);
        for (int i = 0; i < 3; ++i) {
            // Centred in its cell: 6 right of the cell's edge and 3 below the row's top.
            const QPoint at((cellWidth * i + (cellWidth - iconSize.width()) / 2) * stripScale,
                            (row.top + (rowHeight - iconSize.height()) / 2) * stripScale);
            // As the tray shows it on a panel of that shade: ink and the outline of the other shade.
            QImage icon = TrayController::icon(icons[i].paused, icons[i].warning, row.dark, stripScale);
            icon.setDevicePixelRatio(1.0);
            painter.drawImage(at, icon);
        }
    }
    painter.end();
    return strip;
}

QByteArray png(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QByteArray();
    return data;
}

} // namespace SnapshotPicture
