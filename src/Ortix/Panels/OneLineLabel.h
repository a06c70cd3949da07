#pragma once

#include <QLabel>

// A label that keeps its text on one line and cuts it with an ellipsis where it does not fit,
// instead of growing its window or wrapping. Line breaks in the text show as spaces. Only the
// head of a long text is laid out: measuring and eliding a text of a megabyte would hold the
// window for seconds to show the few dozen characters that fit.
class OneLineLabel : public QLabel
{
    Q_OBJECT

public:
    explicit OneLineLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // The characters of a text that are laid out: more than any screen is wide.
    static constexpr qsizetype shownLength = 1000;

    // The whole text, before cutting.
    QString fullText() const { return m_fullText; }
    void setFullText(const QString &text);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_fullText;
    // The head of the text on one line, as far as it can show.
    QString m_shown;
};
