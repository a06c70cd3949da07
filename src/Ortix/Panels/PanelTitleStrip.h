#pragma once

#include "Panels/PanelDrag.h"

#include <QWidget>

class QHBoxLayout;
class QToolButton;

// The heading row of a frameless floating panel: its title and its close button on one row, with
// no band above them; dragging the row moves the panel the way a title bar would.
class PanelTitleStrip : public QWidget
{
public:
    explicit PanelTitleStrip(QWidget *parent = nullptr);

    // The row the owner lays the title out in (no margins of its own).
    QHBoxLayout *row() const { return m_row; }

    // A close button at the end of the row, named "close". It never takes the keyboard: Escape
    // closes the panel.
    QToolButton *addCloseButton(const QString &accessibleName);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QHBoxLayout *m_row;
    PanelDrag m_drag;
};
