#include "Onboarding/OnboardingDemoView.h"

#include "Localization/LocalizationManager.h"
#include "Model/LanguageResolver.h"
#include "Panels/SemanticStyle.h"
#include "Store/Store.h"
#include "Text/StringFormat.h"
#include "UI/AppearanceSettings.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

using namespace OnboardingDemoFrame;

namespace {

constexpr qreal sceneSpacing = 14;
constexpr qreal cardMargin = 18;
constexpr qreal caretWidth = 2;
constexpr qreal caretHeight = 18;
constexpr qreal keycapScale = 1.08;

// A rounded rectangle whose stroke lies inside `rect`, as the card and the boxes are outlined.
void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    const qreal half = width / 2;
    const qreal r = qMax<qreal>(0, radius - half);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), r, r);
}

void fill(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

QFont styled(TextStyle style, bool rounded, QFont::Weight weight = QFont::Normal)
{
    QFont font = Typography::font(style, rounded);
    if (weight != QFont::Normal)
        font.setWeight(weight);
    return font;
}

// Draws `text` from `x`, its line centred on `centreY`; returns where it ends.
qreal drawLine(QPainter &painter, const QFont &font, const QColor &color, qreal x, qreal centreY,
               const QString &text, qreal maxRight)
{
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, qMax<qreal>(0, maxRight - x));
    const qreal width = metrics.horizontalAdvance(shown);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, centreY - metrics.height() / 2, width + 1, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    return x + width;
}

} // namespace

OnboardingDemoView::OnboardingDemoView(const Store &store, const LocalizationManager &loc,
                                       const AppearanceSettings &appearance, std::optional<double> frozenAt,
                                       bool reduceMotion, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loc(loc)
    , m_appearance(appearance)
    , m_frozenAt(frozenAt)
    , m_reduceMotion(reduceMotion)
{
    setObjectName(QStringLiteral("onboardingDemo"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(cardWidth, tabsHeight() + int(sceneSpacing) + cardHeight + int(sceneSpacing) + captionHeight());
    m_clock.start();
    if (!m_frozenAt) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(m_reduceMotion ? reducedMotionRefreshInterval : refreshInterval);
        connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        m_timer.start();
    }
    connect(&m_appearance, &AppearanceSettings::paletteChanged, this, qOverload<>(&QWidget::update));
    connect(&m_store, &Store::settingsChanged, this, qOverload<>(&QWidget::update));
}

void OnboardingDemoView::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    if (!m_frozenAt)
        m_timer.setInterval(m_reduceMotion ? reducedMotionRefreshInterval : refreshInterval);
    update();
}

double OnboardingDemoView::frameTime() const
{
    if (m_frozenAt)
        return *m_frozenAt > 0 ? *m_frozenAt : 0.0;
    return double(m_clock.elapsed()) / 1000.0;
}

QString OnboardingDemoView::trigger(const QString &abbreviationKey) const
{
    return m_store.settings().prefix + m_loc.localized(abbreviationKey);
}

QString OnboardingDemoView::todaysDate() const
{
    const QString language =
        LanguageResolver::effectiveLanguageCode(LocalizationManager::systemPreferredLanguages(), m_loc.language());
    const QByteArray identifier = LanguageResolver::localeIdentifier(language).toLatin1();
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kLong, icu::Locale(identifier.constData())));
    const QDate today = QDate::currentDate();
    if (!format)
        return QLocale(QString::fromLatin1(identifier)).toString(today, QLocale::LongFormat);
    icu::UnicodeString text;
    format->format(UDate(QDateTime(today, QTime(12, 0)).toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

int OnboardingDemoView::tabsHeight() const
{
    return qCeil(QFontMetricsF(styled(TextStyle::callout, false, QFont::DemiBold)).height()) + 8;
}

int OnboardingDemoView::captionHeight() const
{
    return qCeil(QFontMetricsF(styled(TextStyle::callout, false)).lineSpacing() * 2) + 2;
}

QString OnboardingDemoView::caption(Scene scene) const
{
    switch (scene) {
    case Scene::date:
        return StringFormat::format(m_loc.localized(QStringLiteral("onboarding.demo.caption.date")),
                                    {trigger(QStringLiteral("onboarding.demo.abbr.date"))});
    case Scene::field:
        return m_loc.localized(QStringLiteral("onboarding.demo.caption.field"));
    case Scene::form:
        break;
    }
    return m_loc.localized(QStringLiteral("onboarding.demo.caption.form"));
}

void OnboardingDemoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Palette palette = Palette::named(m_appearance.palette());
    const Timing now = timing(frameTime(), m_reduceMotion);
    m_geometry = Geometry();

    drawTabs(painter, now.scene, width());

    const QRectF card(0, tabsHeight() + sceneSpacing, cardWidth, cardHeight);
    m_geometry.card = card;
    fill(painter, card, palette.radius, palette.field.resolved());
    strokeInside(painter, card, palette.radius, palette.line.resolved(), 1);
    const QRectF area = card.adjusted(cardMargin, cardMargin, -cardMargin, -cardMargin);
    painter.save();
    painter.setClipRect(card);
    switch (now.scene) {
    case Scene::date:
        drawDateScene(painter, area, now.local);
        break;
    case Scene::field:
        drawFieldScene(painter, area, now.local);
        break;
    case Scene::form:
        drawFormScene(painter, area, now.local);
        break;
    }
    painter.restore();

    const QRectF captionArea(0, card.bottom() + sceneSpacing, cardWidth, captionHeight());
    painter.setFont(styled(TextStyle::callout, palette.rounded));
    painter.setPen(SemanticStyle::secondaryLabel(this));
    painter.drawText(captionArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption(now.scene));
}

void OnboardingDemoView::drawTabs(QPainter &painter, Scene current, qreal width)
{
    const Palette palette = Palette::named(m_appearance.palette());
    const QString keys[sceneCount] = {QStringLiteral("onboarding.demo.scene.date"),
                                      QStringLiteral("onboarding.demo.scene.field"),
                                      QStringLiteral("onboarding.demo.scene.form")};
    constexpr qreal spacing = 8;
    QRectF rects[sceneCount];
    QFont fonts[sceneCount];
    qreal total = spacing * (sceneCount - 1);
    for (int i = 0; i < sceneCount; ++i) {
        fonts[i] = styled(TextStyle::callout, palette.rounded, i == int(current) ? QFont::DemiBold : QFont::Normal);
        const qreal textWidth = QFontMetricsF(fonts[i]).horizontalAdvance(m_loc.localized(keys[i]));
        rects[i] = QRectF(0, 0, textWidth + 20, tabsHeight());
        total += rects[i].width();
    }
    qreal x = (width - total) / 2;
    for (int i = 0; i < sceneCount; ++i) {
        rects[i].moveLeft(x);
        x += rects[i].width() + spacing;
        const bool selected = i == int(current);
        const qreal radius = rects[i].height() / 2;
        if (selected)
            fill(painter, rects[i], radius, palette.ink.resolved());
        strokeInside(painter, rects[i], radius, palette.ink.resolved(), 1);
        painter.setFont(fonts[i]);
        painter.setPen(selected ? palette.onInk.resolved() : palette.ink.resolved());
        painter.drawText(rects[i], Qt::AlignCenter | Qt::TextSingleLine, m_loc.localized(keys[i]));
        m_geometry.tabs[i] = rects[i];
    }
}

QRectF OnboardingDemoView::drawCaret(QPainter &painter, qreal x, qreal centreY, bool shown)
{
    // On whole pixels, so the caret stays sharp wherever the text before it ends.
    const QRectF caret(qCeil(x), qRound(centreY - caretHeight / 2), caretWidth, caretHeight);
    if (shown)
        painter.fillRect(caret, Palette::named(m_appearance.palette()).ink.resolved());
    return caret;
}

QRectF OnboardingDemoView::drawKeycap(QPainter &painter, qreal x, qreal centreY, const QString &label, bool lit)
{
    const Palette palette = Palette::named(m_appearance.palette());
    const QFont font = styled(TextStyle::callout, true, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QRectF cap(x, centreY - (metrics.height() + 10) / 2, metrics.horizontalAdvance(label) + 20,
                     metrics.height() + 10);
    painter.save();
    // A lit key grows a little about its centre, as if pressed towards the viewer.
    if (lit && !m_reduceMotion) {
        painter.translate(cap.center());
        painter.scale(keycapScale, keycapScale);
        painter.translate(-cap.center());
    }
    fill(painter, cap, 6, lit ? palette.ink.resolved() : palette.window.resolved());
    strokeInside(painter, cap, 6, palette.line.resolved(), 1);
    painter.setFont(font);
    painter.setPen(lit ? palette.onInk.resolved() : palette.muted.resolved());
    painter.drawText(cap, Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.restore();
    return cap;
}

void OnboardingDemoView::drawDateScene(QPainter &painter, const QRectF &area, double local)
{
    const Palette palette = Palette::named(m_appearance.palette());
    const QString typedTrigger = trigger(QStringLiteral("onboarding.demo.abbr.date"));
    const DateState state = dateScene(local, typedTrigger);
    const qreal centreY = area.center().y();
    const QColor primary = this->palette().color(QPalette::WindowText);
    qreal x = drawLine(painter, styled(TextStyle::title3, palette.rounded), primary, area.left(), centreY,
                       m_loc.localized(QStringLiteral("onboarding.demo.date.lead")), area.right() - caretWidth);
    if (state.expanded)
        x = drawLine(painter, styled(TextStyle::title3, palette.rounded, QFont::DemiBold), palette.ink.resolved(), x,
                     centreY, todaysDate(), area.right() - caretWidth);
    else
        x = drawLine(painter, styled(TextStyle::title3, palette.rounded), primary, x, centreY, state.typed,
                     area.right() - caretWidth);
    m_geometry.caret = drawCaret(painter, x, centreY, state.caretShown);
}

void OnboardingDemoView::drawFieldScene(QPainter &painter, const QRectF &area, double local)
{
    const Palette palette = Palette::named(m_appearance.palette());
    const QColor primary = this->palette().color(QPalette::WindowText);
    const QString name = m_loc.localized(QStringLiteral("onboarding.demo.field.name"));
    const FieldState state = fieldScene(local, trigger(QStringLiteral("onboarding.demo.abbr.field")), name);

    const QFont title = styled(TextStyle::title3, palette.rounded);
    const qreal lineCentre = area.top() + qMax<qreal>(QFontMetricsF(title).height(), caretHeight) / 2;
    qreal x = area.left();
    if (state.expanded)
        x = drawLine(painter, title, palette.ink.resolved(), x, lineCentre,
                     StringFormat::format(m_loc.localized(QStringLiteral("onboarding.demo.field.signature")), {name}),
                     area.right() - caretWidth);
    else
        x = drawLine(painter, title, primary, x, lineCentre, state.typed, area.right() - caretWidth);
    m_geometry.caret = drawCaret(painter, x, lineCentre, state.caretShown);

    if (!state.panelShown)
        return;
    const QFont callout = styled(TextStyle::callout, palette.rounded);
    const QFont pillFont = styled(TextStyle::callout, palette.rounded, QFont::DemiBold);
    const QFontMetricsF calloutMetrics(callout);
    const QFontMetricsF bodyMetrics(styled(TextStyle::body, palette.rounded));
    constexpr qreal padding = 12;
    constexpr qreal panelWidth = 280;
    const qreal labelHeight = calloutMetrics.height();
    const qreal boxHeight = qMax(bodyMetrics.height(), caretHeight) + 12;
    const qreal pillHeight = QFontMetricsF(pillFont).height() + 8;
    const QRectF panel(area.left() + 180, area.top() + 34, panelWidth,
                       padding + labelHeight + 8 + boxHeight + 8 + pillHeight + padding);
    m_geometry.panel = panel;

    // The panel's shadow: black at a third, softened over a few pixels, 2 down.
    painter.setPen(Qt::NoPen);
    for (int i = 6; i >= 1; --i) {
        painter.setBrush(QColor(0, 0, 0, int(0.33 * 255 / 6)));
        painter.drawRoundedRect(panel.translated(0, 2).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), 10 + i / 2.0,
                                10 + i / 2.0);
    }
    fill(painter, panel, 10, palette.sidebar.resolved());
    strokeInside(painter, panel, 10, palette.line.resolved(), 1);

    const QRectF inner = panel.adjusted(padding, padding, -padding, -padding);
    drawLine(painter, callout, SemanticStyle::secondaryLabel(this), inner.left(), inner.top() + labelHeight / 2,
             m_loc.localized(QStringLiteral("onboarding.demo.field.label")), inner.right());
    const QRectF box(inner.left(), inner.top() + labelHeight + 8, inner.width(), boxHeight);
    fill(painter, box, 6, palette.window.resolved());
    strokeInside(painter, box, 6, palette.ink.resolved(), 1.5);
    const qreal nameEnd = drawLine(painter, styled(TextStyle::body, palette.rounded), primary, box.left() + 6,
                                   box.center().y(), state.name, box.right() - 6 - caretWidth);
    drawCaret(painter, nameEnd, box.center().y(), true);

    const QString insert = m_loc.localized(QStringLiteral("fillin.insert"));
    const qreal pillWidth = QFontMetricsF(pillFont).horizontalAdvance(insert) + 24;
    const QRectF pill(inner.right() - pillWidth, box.bottom() + 8, pillWidth, pillHeight);
    fill(painter, pill, pillHeight / 2, palette.ink.resolved());
    painter.setFont(pillFont);
    painter.setPen(palette.onInk.resolved());
    painter.drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, insert);
}

qreal OnboardingDemoView::drawFormRow(QPainter &painter, const QRectF &area, qreal top, qreal labelWidth,
                                      const QString &label, const QString &value, bool focused)
{
    const Palette palette = Palette::named(m_appearance.palette());
    const QFont font = styled(TextStyle::body, palette.rounded);
    const QFontMetricsF metrics(font);
    const qreal height = qMax(metrics.height(), caretHeight) + 12;
    const qreal centreY = top + height / 2;
    const QString shownLabel = metrics.elidedText(label, Qt::ElideRight, labelWidth);
    m_geometry.formLabels.append(shownLabel);
    painter.setFont(font);
    painter.setPen(SemanticStyle::secondaryLabel(this));
    painter.drawText(QRectF(area.left(), top, labelWidth, height), Qt::AlignRight | Qt::AlignVCenter, shownLabel);

    const QRectF box(area.left() + labelWidth + 10, top, area.width() - labelWidth - 10, height);
    fill(painter, box, 6, palette.window.resolved());
    if (focused)
        strokeInside(painter, box, 6, palette.ink.resolved(), 1.5);
    else
        strokeInside(painter, box, 6, palette.line.resolved(), 1);
    const qreal end = drawLine(painter, font, this->palette().color(QPalette::WindowText), box.left() + 6, centreY,
                               value, box.right() - 6 - caretWidth);
    drawCaret(painter, end, centreY, focused);
    return top + height;
}

void OnboardingDemoView::drawFormScene(QPainter &painter, const QRectF &area, double local)
{
    const Palette palette = Palette::named(m_appearance.palette());
    const QString name = m_loc.localized(QStringLiteral("onboarding.demo.field.name"));
    const FormState state = formScene(local, trigger(QStringLiteral("onboarding.demo.abbr.form")), name);

    // Both labels share one column, as wide as the longer needs ("Эл. почта" is longer than
    // "Email"), so the boxes line up; only a card too narrow for it cuts the labels short.
    const QString nameLabel = m_loc.localized(QStringLiteral("onboarding.demo.form.name"));
    const QString emailLabel = m_loc.localized(QStringLiteral("onboarding.demo.form.email"));
    const QFontMetricsF labelMetrics(styled(TextStyle::body, palette.rounded));
    constexpr qreal narrowestLabels = 60;
    const qreal labelWidth = qBound(narrowestLabels,
                                    std::ceil(qMax(labelMetrics.horizontalAdvance(nameLabel),
                                                   labelMetrics.horizontalAdvance(emailLabel))),
                                    qMax(narrowestLabels, area.width() / 3));
    m_geometry.formLabels.clear();
    qreal y = drawFormRow(painter, area, area.top(), labelWidth, nameLabel, state.nameValue, state.nameFocused);
    y = drawFormRow(painter, area, y + 10, labelWidth, emailLabel,
                    state.emailShown ? m_loc.localized(QStringLiteral("onboarding.demo.form.emailValue")) : QString(),
                    state.emailFocused);

    const QFontMetricsF keyMetrics(styled(TextStyle::callout, true, QFont::DemiBold));
    const qreal keysCentre = y + 10 + 4 + (keyMetrics.height() + 10) / 2;
    m_geometry.tabKey = drawKeycap(painter, area.left(), keysCentre,
                                   m_loc.localized(QStringLiteral("onboarding.demo.key.tab")), state.tabLit);
    m_geometry.returnKey = drawKeycap(painter, m_geometry.tabKey.right() + 10, keysCentre,
                                      m_loc.localized(QStringLiteral("onboarding.demo.key.return")), state.returnLit);
    if (!state.sent)
        return;
    const QFont sentFont = styled(TextStyle::callout, palette.rounded, QFont::DemiBold);
    const QString sent = m_loc.localized(QStringLiteral("onboarding.demo.form.sent"));
    const QFontMetricsF sentMetrics(sentFont);
    const qreal iconSize = sentMetrics.height();
    const qreal textWidth = sentMetrics.horizontalAdvance(sent);
    const QColor ok = palette.ok.resolved();
    const qreal left = area.right() - textWidth - iconSize - 4;
    painter.drawPixmap(QPointF(left, keysCentre - iconSize / 2),
                       SystemSymbol::pixmap(QStringLiteral("checkmark.circle.fill"),
                                            QSize(qRound(iconSize), qRound(iconSize)), ok, devicePixelRatioF()));
    drawLine(painter, sentFont, ok, left + iconSize + 4, keysCentre, sent, area.right() + 1);
}
