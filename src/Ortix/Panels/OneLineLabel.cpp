#include "Panels/OneLineLabel.h"

#include "Text/Text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QtMath>

namespace {

QString onOneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

} // namespace

OneLineLabel::OneLineLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void OneLineLabel::setFullText(const QString &text)
{
    m_fullText = onOneLine(text);
    m_shown = m_fullText.size() > shownLength ? Text::left(m_fullText, shownLength) : m_fullText;
    updateGeometry();
    elide();
}

QSize OneLineLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QSize OneLineLabel::sizeHint() const
{
    // Rounded up: a width rounded down would cut the last letter off a text that fits.
    const int advance = qCeil(QFontMetricsF(font()).horizontalAdvance(m_shown));
    const QMargins margins = contentsMargins();
    return {advance + margins.left() + margins.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

void OneLineLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void OneLineLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void OneLineLabel::elide()
{
    const int available = contentsRect().width() - 2 * margin();
    setText(fontMetrics().elidedText(m_shown, Qt::ElideRight, qMax(0, available)));
}
