#pragma once

#include "Matching/SearchHit.h"

#include <QWidget>

class OneLineLabel;
class QLabel;

// One result of the search palette: the abbreviation as a chip, the label and a one-line preview
// of the content, the group, and for the first nine rows the quick-pick badge. The selected row
// sits on the accent colour.
class InlineSearchRow : public QWidget
{
    Q_OBJECT

public:
    // Rows 0 to 8 answer Control-1 to Control-9 and show it.
    static constexpr int numberedRows = 9;

    InlineSearchRow(const SearchHit &hit, int index, bool isSelected, QWidget *parent = nullptr);

    const SearchHit &hit() const { return m_hit; }
    int index() const { return m_index; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The one-line preview of snippet content: placeholders shown as in lists, line feeds as
    // blanks, no blanks at the ends.
    static QString preview(const QString &content);
    // "Ctrl+1" for row 0 to "Ctrl+9" for row 8; empty from the tenth row on.
    static QString badge(int index);

Q_SIGNALS:
    // The pointer moved onto this row.
    void pointed(int index);
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColors();
    // The group name gets all the width it needs unless the label and preview need it more.
    void fitGroup();

    SearchHit m_hit;
    int m_index = 0;
    bool m_selected = false;
    QLabel *m_chip = nullptr;
    OneLineLabel *m_label = nullptr;
    OneLineLabel *m_preview = nullptr;
    OneLineLabel *m_group = nullptr;
    QLabel *m_badge = nullptr;
};
