#pragma once

#include "Matching/SearchHit.h"
#include "Panels/PanelDrag.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class InlineSearchRow;
class LocalizationManager;
class OneLineLabel;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class Store;

// The content of the search palette: a search field over the result list and a footer of key
// hints. Driven from the keyboard: typing filters, Up and Down move the selection (stopping at
// the ends), Return picks the selected row, Control-1 to Control-9 pick rows 1 to 9, Escape
// cancels, wherever in the palette the focus is. The search field is the only control that takes
// the focus. The pointer selects the row it moves onto and a click picks it; a drag on the
// background moves the palette. The rows follow the library while the palette is open.
class InlineSearchView : public QWidget
{
    Q_OBJECT

public:
    using PickHandler = std::function<void(const Snippet &snippet)>;
    using CancelHandler = std::function<void()>;

    // The most rows the palette lists.
    static constexpr int maxResults = 50;
    // The palette's fixed size.
    static constexpr int width = 620;
    static constexpr int height = 420;
    static constexpr qreal cornerRadius = 12;

    InlineSearchView(Store &store, const LocalizationManager &loc, PickHandler onPick, CancelHandler onCancel,
                     QWidget *parent = nullptr);

    // The rows for a query: the library search for a query with something besides blanks (the
    // query goes to it as typed), otherwise every enabled snippet with an abbreviation from the
    // enabled groups, most recently modified first (library order among equal times). At most
    // `limit`.
    static QList<SearchHit> hits(const Store &store, const QString &query, qsizetype limit);

    QString query() const;
    // As if typed: the rows follow and the selection goes back to the first row.
    void setQuery(const QString &query);

    const QList<SearchHit> &hits() const { return m_hits; }
    int selection() const { return m_selection; }

    // Moves the selection by `step` rows, stopping at the first and the last; nothing without rows.
    void move(int step);
    // Picks the selected row; nothing when the selection names no row.
    void expandSelected();
    // Picks the row at `index`; nothing when there is none.
    void pick(int index);

    // Whether the background lets the desktop show through a little (only where a compositing
    // manager blends it; elsewhere it would blend with black).
    void setTranslucent(bool translucent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *makeSearchBar();
    QWidget *makeEmptyState();
    QWidget *makeFooter();
    QWidget *makeDivider();
    // Colours every piece in the look of the moment: on creation and after each change of look.
    void restyle();
    QWidget *makeHint(const QString &cap, const QString &label);

    // The palette's keys, for a key press sent to any widget inside it; true when it took the key.
    bool handleKey(QWidget *receiver, QKeyEvent *key);
    void queryEdited(const QString &text);
    void refresh();
    void setSelection(int index, bool byPointer);
    void scrollToSelection();
    // The row a quick-pick chord names (0 for Control-1), or -1 for any other key.
    static int quickPickIndex(const QKeyEvent *event);

    Store &m_store;
    const LocalizationManager &m_loc;
    PickHandler m_onPick;
    CancelHandler m_onCancel;

    QList<SearchHit> m_hits;
    int m_selection = 0;
    // Set when the pointer changed the selection: the list then stays where it is.
    bool m_suppressScrollOnSelectionChange = false;
    bool m_translucent = true;

    QLineEdit *m_searchField = nullptr;
    QToolButton *m_clearButton = nullptr;
    QStackedWidget *m_results = nullptr;
    QScrollArea *m_resultList = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<InlineSearchRow *> m_rows;
    OneLineLabel *m_emptyText = nullptr;
    QLabel *m_count = nullptr;
    QPointer<QPropertyAnimation> m_scrollAnimation;
    PanelDrag m_drag;
};
