#pragma once

#include <QLabel>

// A label that keeps its text on one line and cuts it with an ellipsis where it does not fit,
// instead of growing its window or wrapping. Line breaks in the text show as spaces.
class OneLineLabel : public QLabel
{
    Q_OBJECT

public:
    explicit OneLineLabel(const QString &text = QString(), QWidget *parent = nullptr);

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
};
