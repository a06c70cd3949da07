#include "Library/WarningBanner.h"

#include "Panels/SemanticStyle.h"
#include "UI/AppearanceSettings.h"
#include "UI/ControlStyle.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"
#include "UI/ReturnKey.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

WarningBanner::WarningBanner(const AppearanceSettings &appearance, QWidget *parent)
    : QWidget(parent)
    , m_appearance(appearance)
{
    auto *row = new QHBoxLayout(this);
    m_row = row;
    row->setContentsMargins(16, 8, 16, 10);
    row->setSpacing(10);
    m_symbol = new QLabel(this);
    row->addWidget(m_symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = plainLabel(this);
    QFont titleFont = Typography::sized(TextStyle::callout);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_body = plainLabel(this);
    m_body->setFont(Typography::sized(TextStyle::subheadline));
    m_body->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_body);
    row->addLayout(texts, 1);
    m_button = new QPushButton(this);
    ReturnKey::pressesButton(m_button);
    // Outlined like the controls of the pages below the banner.
    m_button->setStyle(ControlStyle::instance());
    row->addWidget(m_button);
}

QPushButton *WarningBanner::addButton()
{
    auto *button = new QPushButton(this);
    button->setStyle(ControlStyle::instance());
    m_row->addWidget(button);
    return button;
}

void WarningBanner::restyle()
{
    const Palette colours = Palette::named(m_appearance.palette());
    // The button stands on the banner's field colour and is outlined against it.
    setPalette(ControlStyle::surfaced(QWidget::palette(), colours, colours.field.resolved()));
    const QColor warn = colours.warn.resolved();
    const QString warnRule = QStringLiteral("color: %1;").arg(SemanticStyle::css(warn));
    // The symbol, the title and the bar say that something needs the user; the explanation
    // reads in the text colour, as a paragraph in warning colour is hard to read.
    m_title->setStyleSheet(warnRule);
    const int symbol = Typography::pixelSize(TextStyle::title3);
    m_symbol->setPixmap(SystemSymbol::pixmap(QStringLiteral("exclamationmark.triangle.fill"), QSize(symbol, symbol),
                                             warn, devicePixelRatioF()));
    update();
}

void WarningBanner::paintEvent(QPaintEvent *)
{
    const Palette palette = Palette::named(m_appearance.palette());
    QPainter painter(this);
    painter.fillRect(rect(), palette.field.resolved());
    painter.fillRect(QRect(0, height() - 2, width(), 2), palette.warn.resolved());
}
