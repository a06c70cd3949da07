#include "Panels/QuickAddView.h"

#include "Localization/LocalizationManager.h"
#include "Panels/PanelTitleStrip.h"
#include "Panels/QuickAddText.h"
#include "Panels/SemanticStyle.h"
#include "Store/Store.h"
#include "Text/Text.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"
#include "UI/ControlStyle.h"
#include "UI/FormTextArea.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"
#include "UI/View.h"
#include "UI/ReturnKey.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The abbreviation takes the focus once the window is up; earlier, the window manager may still
// be moving the focus to the panel.
constexpr int focusDelayMs = 100;
constexpr int abbreviationBoxHeight = 24;
constexpr int contentMinimumHeight = 80;

QString withoutWhitespace(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar character : text) {
        if (!character.isSpace())
            result.append(character);
    }
    return result;
}

QString colorRule(const Color &color)
{
    return QStringLiteral("color: %1;").arg(SemanticStyle::css(color.resolved()));
}

} // namespace

QuickAddView::QuickAddView(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                           const QString &initialText, CloseHandler close, AddedHandler onAdded, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loc(loc)
    , m_appearance(appearance)
    , m_close(std::move(close))
    , m_onAdded(std::move(onAdded))
{
    setFixedWidth(formWidth);

    auto *stack = new QVBoxLayout(this);
    // The heading row is the panel's top: its close button sits beside the title, not in a band
    // of its own above it.
    stack->setContentsMargins(20, 14, 20, 20);
    stack->setSpacing(12);

    auto *heading = new PanelTitleStrip(this);
    m_heading = new QLabel(heading);
    m_heading->setObjectName(QStringLiteral("heading"));
    heading->row()->setSpacing(6);
    heading->row()->addWidget(m_heading);
    auto *title = new QLabel(m_loc.localized(QStringLiteral("quickAdd.title")), heading);
    title->setTextFormat(Qt::PlainText);
    title->setFont(Typography::sized(TextStyle::headline));
    heading->row()->addWidget(title);
    heading->row()->addStretch(1);
    connect(heading->addCloseButton(m_loc.localized(QStringLiteral("menu.closeWindow"))), &QToolButton::clicked, this,
            [this] { m_close(); });
    stack->addWidget(heading);

    stack->addWidget(makeAbbreviationSection());
    stack->addWidget(makeLabelSection());
    stack->addWidget(makeContentSection(), 1);
    stack->addWidget(makeGroupRow());
    stack->addWidget(makeButtonRow());

    takeInitialText(initialText);
    if (!m_store.groups().isEmpty()) {
        m_groupID = m_store.groups().first().id;
        m_groupName = m_store.groups().first().name;
    }
    reloadGroups();

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_close(); });

    connect(&m_store, &Store::groupsChanged, this, [this] {
        reloadGroups();
        refresh();
    });
    connect(&m_store, &Store::settingsChanged, this, &QuickAddView::refresh);
    connect(&m_store, &Store::loadFailureChanged, this, &QuickAddView::refresh);
    connect(&m_appearance, &AppearanceSettings::paletteChanged, this, &QuickAddView::restyle);
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        connect(look, &ApplicationAppearance::darkChanged, this, &QuickAddView::restyle);

    restyle();
    refresh();
}

QString QuickAddView::trimmed() const
{
    const QString compact = withoutWhitespace(m_abbreviation->text());
    const QString prefix = m_store.prefix(m_groupID);
    if (!prefix.isEmpty() && Text::startsWith(compact, prefix))
        return Text::right(compact, Text::length(compact) - Text::length(prefix));
    return compact;
}

std::optional<SearchHit> QuickAddView::taken() const
{
    const QList<SearchHit> claiming = m_store.snippetsClaiming(trimmed(), m_groupID, QUuid::createUuid());
    if (claiming.isEmpty())
        return std::nullopt;
    return claiming.first();
}

QString QuickAddView::content() const
{
    return m_showsExcerpt ? m_fullText : m_text->toPlainText();
}

bool QuickAddView::canAdd() const
{
    return !trimmed().isEmpty() && !taken() && !content().isEmpty() && !m_store.isReadOnlyUntilRecovered();
}

void QuickAddView::setNotice(const QString &text)
{
    m_noticeIsWarning = true;
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    restyle();
}

void QuickAddView::takeInitialText(const QString &text)
{
    if (QuickAddText::isTooLong(text)) {
        // Nothing of it is kept: the form opens empty and says why.
        setNotice(m_loc.localized(QStringLiteral("quickAdd.tooLong"), {QuickAddText::maximumMegabytes}));
        return;
    }
    if (QuickAddText::isEditable(text)) {
        m_text->setPlainText(text);
        return;
    }
    m_fullText = text;
    m_showsExcerpt = true;
    m_text->setPlainText(QuickAddText::excerpt(text) + QStringLiteral("\u2026"));
    m_text->setReadOnly(true);
    m_noticeIsWarning = false;
    m_notice->setText(m_loc.localized(QStringLiteral("quickAdd.excerpt")));
    m_notice->show();
}

void QuickAddView::add()
{
    if (!canAdd()) {
        Q_EMIT refused();
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Snippet snippet;
    snippet.id = QUuid::createUuid();
    snippet.abbreviation = trimmed();
    snippet.content = content();
    snippet.label = Text::trimmed(m_label->text());
    snippet.caseSensitive = true;
    snippet.adaptCase = false;
    snippet.enabled = true;
    snippet.createdAt = now;
    snippet.modifiedAt = now;

    m_store.updateSnippet(snippet, destinationGroup());
    m_onAdded(snippet);
    m_close();
}

QUuid QuickAddView::destinationGroup()
{
    if (m_groupID && m_store.groupIndex(*m_groupID))
        return *m_groupID;
    // The chosen group went away while the form was open (removed in the manager window, or by a
    // library that changed on disk): the snippet goes into a group of that name made anew rather
    // than nowhere, since the store drops snippets for groups it does not know.
    const QString name = m_groupID && !m_groupName.isEmpty() ? m_groupName
                                                             : m_loc.localized(QStringLiteral("quickAdd.defaultGroup"));
    return m_store.addGroup(name).id;
}

void QuickAddView::setGroupID(const std::optional<QUuid> &groupID)
{
    m_groupID = groupID;
    m_groupName.clear();
    if (groupID) {
        if (const auto index = m_store.groupIndex(*groupID))
            m_groupName = m_store.groups().at(*index).name;
    }
    reloadGroups();
    refresh();
}

void QuickAddView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_focusedOnce)
        return;
    m_focusedOnce = true;
    QTimer::singleShot(focusDelayMs, this, [this] {
        // A field the user already chose in the meantime keeps the keyboard.
        const QWidget *focus = QApplication::focusWidget();
        if (focus && focus != m_abbreviation && isAncestorOf(focus))
            return;
        m_abbreviation->setFocus(Qt::OtherFocusReason);
    });
}

void QuickAddView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::named(m_appearance.palette()).window.resolved());
}

QWidget *QuickAddView::makeAbbreviationSection()
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makeCaption(QStringLiteral("editor.abbreviation.label")));

    m_abbreviationBox = new QFrame(section);
    m_abbreviationBox->setObjectName(QStringLiteral("abbreviationBox"));
    m_abbreviationBox->setFixedHeight(abbreviationBoxHeight);
    auto *box = new QHBoxLayout(m_abbreviationBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_prefix = new QLabel(m_abbreviationBox);
    m_prefix->setObjectName(QStringLiteral("prefix"));
    m_prefix->setTextFormat(Qt::PlainText);
    m_prefix->setFont(SemanticStyle::monospaced(TextStyle::body, QFont::DemiBold));
    box->addWidget(m_prefix);
    m_abbreviation = new QLineEdit(m_abbreviationBox);
    m_abbreviation->setObjectName(QStringLiteral("abbreviation"));
    m_abbreviation->setFrame(false);
    m_abbreviation->setFont(SemanticStyle::monospaced(TextStyle::body));
    m_abbreviation->setPlaceholderText(m_loc.localized(QStringLiteral("quickAdd.placeholder")));
    connect(m_abbreviation, &QLineEdit::textChanged, this, &QuickAddView::refresh);
    connect(m_abbreviation, &QLineEdit::returnPressed, this, &QuickAddView::add);
    box->addWidget(m_abbreviation, 1);
    column->addWidget(m_abbreviationBox);

    m_takenNotice = new QWidget(section);
    m_takenNotice->setObjectName(QStringLiteral("takenNotice"));
    auto *notice = new QHBoxLayout(m_takenNotice);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->setSpacing(4);
    m_takenIcon = new QLabel(m_takenNotice);
    notice->addWidget(m_takenIcon);
    m_takenText = new QLabel(m_takenNotice);
    m_takenText->setObjectName(QStringLiteral("takenText"));
    m_takenText->setTextFormat(Qt::PlainText);
    QFont noticeFont = Typography::sized(TextStyle::subheadline);
    noticeFont.setWeight(QFont::DemiBold);
    m_takenText->setFont(noticeFont);
    notice->addWidget(m_takenText, 1);
    column->addWidget(m_takenNotice);
    return section;
}

QWidget *QuickAddView::makeLabelSection()
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makeCaption(QStringLiteral("editor.label.label")));
    m_label = new QLineEdit(section);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setFrame(false);
    m_label->setFixedHeight(abbreviationBoxHeight);
    m_label->setPlaceholderText(m_loc.localized(QStringLiteral("editor.label.placeholder")));
    // Return in the label is the form's default action, as in every field but the content.
    connect(m_label, &QLineEdit::returnPressed, this, &QuickAddView::add);
    column->addWidget(m_label);
    return section;
}

QWidget *QuickAddView::makeContentSection()
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makeCaption(QStringLiteral("editor.content")));
    m_text = new QPlainTextEdit(section);
    m_text->setObjectName(QStringLiteral("content"));
    m_text->setFont(Typography::sized(TextStyle::body));
    m_text->setMinimumHeight(contentMinimumHeight);
    FormTextArea::tabLeaves(m_text);
    connect(m_text, &QPlainTextEdit::textChanged, this, &QuickAddView::refresh);

    m_notice = new QLabel(section);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setFont(Typography::sized(TextStyle::subheadline));
    m_notice->hide();
    column->addWidget(m_notice);
    column->addWidget(m_text, 1);
    return section;
}

bool QuickAddView::eventFilter(QObject *watched, QEvent *event)
{
    // A closed pop-up leaves Return to no one; an open one takes it to pick a group.
    if (watched == m_groups && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            add();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *QuickAddView::makeGroupRow()
{
    // A row of its own: a group name of any length, in any language, leaves the buttons their room.
    auto *rowWidget = new QWidget(this);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    auto *groupLabel = new QLabel(m_loc.localized(QStringLiteral("quickAdd.group")), rowWidget);
    groupLabel->setTextFormat(Qt::PlainText);
    row->addWidget(groupLabel);
    m_groups = new QComboBox(rowWidget);
    m_groups->setObjectName(QStringLiteral("group"));
    m_groups->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_groups->setMaximumWidth(formWidth / 2);
    groupLabel->setBuddy(m_groups);
    connect(m_groups, &QComboBox::activated, this, &QuickAddView::groupPicked);
    m_groups->installEventFilter(this);
    row->addWidget(m_groups);
    row->addStretch(1);
    return rowWidget;
}

QWidget *QuickAddView::makeButtonRow()
{
    auto *rowWidget = new QWidget(this);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);

    // The hint takes what the buttons leave and wraps there rather than being cut.
    m_keys = new QLabel(m_loc.localized(QStringLiteral("quickAdd.keys")), rowWidget);
    m_keys->setObjectName(QStringLiteral("keys"));
    m_keys->setTextFormat(Qt::PlainText);
    m_keys->setWordWrap(true);
    m_keys->setFont(Typography::sized(TextStyle::subheadline));
    m_keys->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_keys, 1);

    m_cancel = new QPushButton(m_loc.localized(QStringLiteral("common.cancel")), rowWidget);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Return on Cancel cancels; Return in a field or on Add adds.
    ReturnKey::pressesButton(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_close(); });
    row->addWidget(m_cancel);

    m_add = new QPushButton(m_loc.localized(QStringLiteral("quickAdd.add")), rowWidget);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, &QuickAddView::add);
    row->addWidget(m_add);
    return rowWidget;
}

QLabel *QuickAddView::makeCaption(const QString &key)
{
    auto *caption = new QLabel(m_loc.localized(key), this);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(Typography::sized(TextStyle::subheadline));
    m_captions.append(caption);
    return caption;
}

void QuickAddView::reloadGroups()
{
    const QSignalBlocker blocker(m_groups);
    m_groups->clear();
    for (const SnippetGroup &group : m_store.groups())
        m_groups->addItem(group.name, group.id);
    m_groups->addItem(m_loc.localized(QStringLiteral("quickAdd.newGroup")), QVariant());

    if (!m_groupID) {
        m_groups->setCurrentIndex(m_groups->count() - 1);
        return;
    }
    const int index = m_groups->findData(*m_groupID);
    // A chosen group that went away stays chosen: Add makes it again (see destinationGroup).
    m_groups->setCurrentIndex(index);
    if (index >= 0)
        m_groupName = m_groups->itemText(index);
}

void QuickAddView::groupPicked(int index)
{
    const QVariant id = m_groups->itemData(index);
    setGroupID(id.isValid() ? std::optional<QUuid>(id.toUuid()) : std::nullopt);
}

void QuickAddView::refresh()
{
    const QString prefix = m_store.prefix(m_groupID);
    m_prefix->setText(prefix);
    m_prefix->setVisible(!prefix.isEmpty());

    const std::optional<SearchHit> holder = taken();
    m_takenNotice->setVisible(holder.has_value());
    if (holder) {
        m_takenText->setText(m_loc.localized(QStringLiteral("quickAdd.taken"),
                                             {prefix + trimmed(), holder->snippet.displayTitle()}));
    }
    m_add->setEnabled(canAdd());
}

void QuickAddView::restyle()
{
    const Palette palette = Palette::named(m_appearance.palette());
    View::palette(this, palette);

    // The standard controls (the group pop-up, the buttons) take the palette's surfaces, as the
    // fields drawn here do; their texts keep the look's text colour.
    const QPalette roles = ControlStyle::surfaced(this->palette(), palette, palette.window.resolved());
    setPalette(roles);

    const QString muted = colorRule(palette.muted);
    for (QLabel *caption : std::as_const(m_captions))
        caption->setStyleSheet(muted);
    m_keys->setStyleSheet(muted);
    m_takenText->setStyleSheet(colorRule(palette.warn));
    m_notice->setStyleSheet(m_noticeIsWarning ? colorRule(palette.warn) : muted);
    const int iconSize = Typography::pixelSize(TextStyle::subheadline);
    m_takenIcon->setPixmap(SystemSymbol::pixmap(QStringLiteral("exclamationmark.triangle.fill"), QSize(iconSize, iconSize),
                                                palette.warn.resolved(), devicePixelRatioF()));
    const int headingSize = Typography::pixelSize(TextStyle::headline);
    m_heading->setPixmap(SystemSymbol::pixmap(QStringLiteral("plus.rectangle.on.rectangle"), QSize(headingSize, headingSize),
                                              palette.ink.resolved(), devicePixelRatioF()));

    // The palette's divider colour, deepened where it would not stand out from the window.
    const QString line = SemanticStyle::css(ControlStyle::outline(roles));
    const QString border = QStringLiteral("%1px solid %2").arg(palette.borderWidth).arg(line);
    m_abbreviationBox->setStyleSheet(
        QStringLiteral("QFrame#abbreviationBox { border: %1; border-radius: %2px; }").arg(border).arg(palette.smallRadius));
    m_prefix->setStyleSheet(QStringLiteral("%1 background: %2; padding: 0 9px; border-top-left-radius: %3px;"
                                           " border-bottom-left-radius: %3px;")
                                .arg(muted, SemanticStyle::css(palette.field.resolved()))
                                .arg(palette.smallRadius));
    // Scoped to the field: a rule without a selector also reaches the menu it opens on a right click.
    m_abbreviation->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; padding: 0 8px; }"));
    // The label field is drawn like the abbreviation's box and the content's.
    m_label->setStyleSheet(QStringLiteral("QLineEdit { border: %1; border-radius: %2px; padding: 0 8px; background: transparent; }"
                                          " QLineEdit:focus { border-color: %3; }")
                               .arg(border)
                               .arg(palette.smallRadius)
                               .arg(SemanticStyle::css(palette.ink.resolved())));
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { border: %1; border-radius: %2px; padding: 4px; background: transparent; }")
                              .arg(border)
                              .arg(palette.smallRadius));
    update();
}
