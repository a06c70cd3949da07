#pragma once

#include "UI/Contrast.h"
#include "UI/InkSwitch.h"
#include "WidgetPixels.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QWidget>

#include <string>
#include <vector>

// What a reader sees of one area of a rendered window: the colour most of it is painted in (what
// the text stands on) against the pixel that stands out from it the most (the core of a glyph,
// an icon's stroke). Anti-aliased edges only ever lower the second, so a pass is a real pass.
inline qreal areaContrast(const QImage &image, const QRect &area)
{
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty())
        return 21;
    const QHash<QRgb, int> counts = colourCounts(image, inside);
    const QRgb background = mostCommon(counts);
    qreal best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = qMax(best, Contrast::ratio(QColor::fromRgb(background), QColor::fromRgb(it.key())));
    return best;
}

// One area of a window that shows a text or a symbol: what it is, the contrast measured in it,
// and the contrast it needs.
struct ReadArea
{
    std::string what;
    qreal ratio;
    qreal minimum;

    bool faint() const { return ratio + 0.05 < minimum; }
};

// Every text and control of `root` as rendered in `image` (drawn from `root` at its origin), with
// what it needs: 4.5:1 for texts, 3:1 for icons, outlines and large text, measured in the pixels.
// Texts are the visible labels, buttons and fields with a text, and the visible rows of lists;
// a switch is its track against what is behind it; controls that cannot be used now are left
// out, as the guidelines leave them out.
inline std::vector<ReadArea> readAreas(QWidget *root, const QImage &image)
{
    constexpr qreal bodyMinimum = 4.5;
    constexpr qreal largeMinimum = 3.0;
    constexpr int largeTextPixels = 24;
    std::vector<ReadArea> areas;
    const auto visibleRect = [root](const QWidget *widget) {
        QRect rect = widget->visibleRegion().boundingRect();
        return QRect(widget->mapTo(root, rect.topLeft()), rect.size());
    };
    const auto check = [&](const QRect &area, qreal minimum, const QString &what) {
        areas.push_back({what.toStdString(), areaContrast(image, area), minimum});
    };
    const auto largeText = [](const QWidget *widget) {
        return widget->font().pixelSize() >= largeTextPixels || widget->font().pointSizeF() >= 18;
    };
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || widget->visibleRegion().isEmpty() || !widget->isEnabled())
            continue;
        const QString name = QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
        if (const auto *label = qobject_cast<QLabel *>(widget)) {
            if (!label->pixmap().isNull())
                check(visibleRect(label), largeMinimum, name + QStringLiteral(" (symbol)"));
            else if (!label->text().trimmed().isEmpty())
                check(visibleRect(label), largeText(label) ? largeMinimum : bodyMinimum, name + u' ' + label->text());
        } else if (const auto *toggle = qobject_cast<InkSwitch *>(widget)) {
            // A switch draws no text, only its track, which must stand out from what is behind it:
            // measured in the free end of the track against the pixel just before the switch.
            const QRect area = visibleRect(toggle);
            const int freeEnd = toggle->isChecked() ? area.left() + 4 : area.right() - 4;
            const QPoint inTrack(freeEnd, area.center().y());
            const QPoint behind(area.left() - 2, area.center().y());
            if (image.rect().contains(inTrack) && image.rect().contains(behind))
                areas.push_back({(name + QStringLiteral(" (track) ") + toggle->text()).toStdString(),
                                 Contrast::ratio(image.pixelColor(inTrack), image.pixelColor(behind)), largeMinimum});
        } else if (const auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // Inside the outline, which the control check below measures on its own.
            const QRect inner = visibleRect(button).adjusted(3, 3, -3, -3);
            if (!button->text().trimmed().isEmpty())
                check(inner, bodyMinimum, name + u' ' + button->text());
            else if (!button->icon().isNull())
                check(inner, largeMinimum, name + QStringLiteral(" (icon)"));
        } else if (const auto *field = qobject_cast<QLineEdit *>(widget)) {
            const QString shown = field->text().isEmpty() ? field->placeholderText() : field->text();
            if (!shown.isEmpty())
                check(visibleRect(field).adjusted(3, 3, -3, -3), bodyMinimum, name + u' ' + shown);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            QAbstractItemModel *model = view->model();
            if (!model)
                continue;
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, view->rootIndex());
                const QRect rowRect = view->visualRect(index).intersected(view->viewport()->rect());
                if (rowRect.isEmpty())
                    continue;
                const QRect inRoot(view->viewport()->mapTo(root, rowRect.topLeft()), rowRect.size());
                check(inRoot, bodyMinimum, name + QStringLiteral(" row ") + index.data().toString());
            }
        }
    }
    return areas;
}

inline std::string describe(const ReadArea &area)
{
    return area.what + " at " + std::to_string(area.ratio) + ":1";
}
