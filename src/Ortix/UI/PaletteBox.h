#pragma once

#include "UI/Palette.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

// The rounded, bordered box in which the settings page groups its rows: the rows one below the
// other with a divider in the palette's `line` colour between consecutive rows (none before the
// first or after the last), inset 14 left and right and 4 top and bottom, on `sidebar` with
// corner radius `radius`, outlined inside its edge by `line` at `borderWidth`.
//
// Hidden rows count as absent, and a row that is deleted leaves the box; the dividers follow.
class PaletteBox final : public QWidget
{
    Q_OBJECT

public:
    explicit PaletteBox(const Palette &palette, QWidget *parent = nullptr);
    ~PaletteBox() override;

    const Palette &boxPalette() const { return m_palette; }
    void setBoxPalette(const Palette &palette);

    // Appends a row; the box takes it as its child.
    void addRow(QWidget *row);
    QList<QWidget *> rows() const;

    // The dividers currently shown, top to bottom.
    QList<QWidget *> dividers() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();

    Palette m_palette;
    QVBoxLayout *m_layout;
    QList<QWidget *> m_rows;
    QList<QWidget *> m_shownRows;
    QList<QWidget *> m_dividers;
};
