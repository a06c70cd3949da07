#include "Library/InsertBar.h"

#include "Library/SnippetEditor.h"
#include "Localization/LocalizationManager.h"
#include "Placeholders/DatePresets.h"
#include "Placeholders/PlaceholderSyntax.h"
#include "Text/Text.h"
#include "UI/SystemSymbol.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QTimeZone>
#include <QToolButton>

namespace {

constexpr int spacing = 6;

// The first letter of each word in upper case, the rest in lower case.
QString capitalised(const QString &text)
{
    QString result = Text::lower(text);
    bool wordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result.at(i).isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            result[i] = result.at(i).toUpper();
            wordStart = false;
        }
    }
    return result;
}

} // namespace

const QStringList InsertBar::keyNames{
    QStringLiteral("tab"),  QStringLiteral("return"), QStringLiteral("esc"),   QStringLiteral("space"),    QStringLiteral("up"),
    QStringLiteral("down"), QStringLiteral("left"),   QStringLiteral("right"), QStringLiteral("backspace"),
};

InsertBar::InsertBar(SnippetEditor &editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("insertBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    m_date = makeButton(QStringLiteral("insertDate"));
    m_key = makeButton(QStringLiteral("insertKey"));
    m_cursor = makeButton(QStringLiteral("insertCursor"));
    m_clipboard = makeButton(QStringLiteral("insertClipboard"));
    m_more = makeButton(QStringLiteral("insertMore"));
    for (QToolButton *button : {m_date, m_key, m_cursor, m_clipboard, m_more})
        row->addWidget(button);
    row->addStretch(1);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_dateMenu = new QMenu(this);
    m_dateMenu->setObjectName(QStringLiteral("dateMenu"));
    m_keyMenu = new QMenu(this);
    m_keyMenu->setObjectName(QStringLiteral("keyMenu"));
    m_moreMenu = new QMenu(this);
    m_moreMenu->setObjectName(QStringLiteral("moreMenu"));
    // The date menu's examples show the day the menu opens.
    connect(m_dateMenu, &QMenu::aboutToShow, this, &InsertBar::fillDateMenu);
    connect(m_keyMenu, &QMenu::aboutToShow, this, &InsertBar::fillKeyMenu);
    connect(m_moreMenu, &QMenu::aboutToShow, this, &InsertBar::fillMoreMenu);
    for (const auto &[button, menu] : {std::pair{m_date, m_dateMenu}, {m_key, m_keyMenu}, {m_more, m_moreMenu}}) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    connect(m_cursor, &QToolButton::clicked, this, [this] {
        m_editor.appendDisplay(PlaceholderSyntax::toDisplay(QStringLiteral("%|"), m_editor.language()));
    });
    connect(m_clipboard, &QToolButton::clicked, this, [this] {
        m_editor.appendDisplay(PlaceholderSyntax::toDisplay(QStringLiteral("%clipboard"), m_editor.language()));
    });
    fillDateMenu();
    fillKeyMenu();
    fillMoreMenu();
    refresh();
}

QToolButton *InsertBar::makeButton(const QString &objectName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Like a toolbar's buttons: Tab goes from the label straight to the content.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void InsertBar::refresh()
{
    const LocalizationManager &loc = m_editor.loc();
    const QColor tint = palette().color(QPalette::ButtonText);
    const struct {
        QToolButton *button;
        const char *key;
        const char *symbol;
    } buttons[] = {
        {m_date, "editor.insert.date", "calendar"},
        {m_key, "editor.insert.key", "keyboard"},
        {m_cursor, "editor.insert.cursor", "character.cursor.ibeam"},
        {m_clipboard, "editor.insert.clipboard", "doc.on.clipboard"},
        {m_more, "editor.insert.more", "ellipsis.circle"},
    };
    for (const auto &entry : buttons) {
        entry.button->setText(loc.localized(QString::fromLatin1(entry.key)));
        entry.button->setIcon(SystemSymbol::icon(QString::fromLatin1(entry.symbol), tint));
    }
    m_cursor->setToolTip(m_cursor->text());
    m_clipboard->setToolTip(m_clipboard->text());
    applyLayout();
}

QString InsertBar::dateTitle(const QString &presetID, const QString &body) const
{
    const QString titleKey = QStringLiteral("date.preset.") + presetID;
    return m_editor.loc().localized(titleKey) + QStringLiteral(" \u2014 ")
        + DatePreset{presetID, body}.example(QDateTime::currentDateTime(), m_editor.displayLocale(),
                                             QTimeZone::systemTimeZone())
        + QStringLiteral(" \u00b7 ") + body;
}

QString InsertBar::keyTitle(const QString &keyName) const
{
    const QString display = PlaceholderSyntax::displayKeyName(keyName, m_editor.language());
    return capitalised(display) + QStringLiteral("    {") + display + u'}';
}

void InsertBar::fillDateMenu()
{
    m_dateMenu->clear();
    const auto addPresets = [this](const QList<DatePreset> &presets) {
        for (const DatePreset &preset : presets) {
            QAction *action = m_dateMenu->addAction(dateTitle(preset.id, preset.body));
            action->setObjectName(QStringLiteral("date.") + preset.id);
            const QString macro = preset.macro();
            connect(action, &QAction::triggered, this,
                    [this, macro] { m_editor.appendDisplay(PlaceholderSyntax::toDisplay(macro, m_editor.language())); });
        }
    };
    addPresets(DatePresets::all());
    m_dateMenu->addSeparator();
    addPresets(DatePresets::relative());
    m_dateMenu->addSeparator();
    QAction *custom = m_dateMenu->addAction(m_editor.loc().localized(QStringLiteral("editor.date.custom")));
    custom->setObjectName(QStringLiteral("date.custom"));
    connect(custom, &QAction::triggered, this, [this] {
        m_editor.appendDisplay(m_editor.language() == PlaceholderSyntax::Language::it ? QStringLiteral("{data:dd.MM.yy}")
                                                                                      : QStringLiteral("{date:dd.MM.yy}"));
    });
}

void InsertBar::fillKeyMenu()
{
    m_keyMenu->clear();
    for (const QString &name : keyNames) {
        QAction *action = m_keyMenu->addAction(keyTitle(name));
        action->setObjectName(QStringLiteral("key.") + name);
        connect(action, &QAction::triggered, this, [this, name] {
            m_editor.appendDisplay(
                PlaceholderSyntax::toDisplay(QStringLiteral("%key:") + name + u'%', m_editor.language()));
        });
    }
    m_keyMenu->addSeparator();
    QAction *record = m_keyMenu->addAction(m_editor.loc().localized(QStringLiteral("editor.key.record")));
    record->setObjectName(QStringLiteral("key.record"));
    connect(record, &QAction::triggered, this, [this] { m_editor.startRecording(); });
}

void InsertBar::fillMoreMenu()
{
    m_moreMenu->clear();
    const struct {
        const char *key;
        FillInKind kind;
    } forms[] = {
        {"macro.fillText", FillInKind::text},
        {"macro.fillArea", FillInKind::area},
        {"macro.fillPopup", FillInKind::popup},
        {"macro.fillPart", FillInKind::part},
    };
    for (const auto &form : forms) {
        QAction *action = m_moreMenu->addAction(m_editor.loc().localized(QString::fromLatin1(form.key)));
        action->setObjectName(QStringLiteral("fill.") + FillInKinds::rawValue(form.kind));
        const FillInKind kind = form.kind;
        connect(action, &QAction::triggered, this, [this, kind] { m_editor.openFillIn(kind); });
    }
    m_moreMenu->addSeparator();
    QAction *nested = m_moreMenu->addAction(m_editor.loc().localized(QStringLiteral("macro.snippet")));
    nested->setObjectName(QStringLiteral("nestedSnippet"));
    connect(nested, &QAction::triggered, this, [this] {
        m_editor.appendDisplay(m_editor.language() == PlaceholderSyntax::Language::it ? QStringLiteral("{ortix:abbr}")
                                                                                      : QStringLiteral("{snippet:abbr}"));
    });
}

int InsertBar::fullWidth() const
{
    int width = 0;
    for (QToolButton *button : {m_date, m_key, m_cursor, m_clipboard, m_more}) {
        QToolButton probe;
        probe.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        probe.setText(button->text());
        probe.setIcon(button->icon());
        probe.setPopupMode(button->popupMode());
        probe.setMenu(button->menu());
        width += probe.sizeHint().width();
    }
    return width + 4 * spacing;
}

void InsertBar::applyLayout()
{
    const bool compact = width() > 0 && fullWidth() > width();
    m_compact = compact;
    const Qt::ToolButtonStyle style = compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    m_cursor->setToolButtonStyle(style);
    m_clipboard->setToolButtonStyle(style);
}

void InsertBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void InsertBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}
