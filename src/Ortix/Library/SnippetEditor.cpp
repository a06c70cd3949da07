#include "Library/SnippetEditor.h"

#include "Library/FillInForm.h"
#include "Library/InsertBar.h"
#include "Library/KeyRecorder.h"
#include "Library/ManagerBanners.h"
#include "Library/PreviewText.h"
#include "Library/TextAreaLoader.h"
#include "Localization/InterfaceLocale.h"
#include "Localization/LocalizationManager.h"
#include "Matching/CaseAdapter.h"
#include "Model/LanguageResolver.h"
#include "Placeholders/MacroPreview.h"
#include "Panels/QuickAddText.h"
#include "Panels/SemanticStyle.h"
#include "Store/Store.h"
#include "Text/Text.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"
#include "UI/ControlStyle.h"
#include "UI/InkToggle.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(QWidget *parent, TextStyle style = TextStyle::body)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Typography::sized(style));
    return label;
}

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

bool hasCasedLetter(const QString &text)
{
    for (const QChar character : text) {
        if (character.isUpper() || character.isLower())
            return true;
    }
    return false;
}

QString colourRule(const QColor &color)
{
    return QStringLiteral("color: %1;").arg(SemanticStyle::css(color));
}

} // namespace

SnippetEditor::SnippetEditor(Store &store, LocalizationManager &loc, AppearanceSettings &appearance,
                             const Snippet &snippet, bool focusAbbreviationOnAppear, ChangeHandler onChange,
                             QWidget *parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_loc(loc)
    , m_appearance(appearance)
    , m_onChange(std::move(onChange))
    , m_snippet(snippet)
{
    setObjectName(QStringLiteral("snippetEditor"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A click on the page between the fields leaves the keyboard in the field the user was typing
    // in, as on the settings page: taken by the scroll area, the next keys would go nowhere.
    setFocusPolicy(Qt::NoFocus);

    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("editorPage"));
    auto *column = new QVBoxLayout(m_page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(makeHeader(m_page));
    m_conflictRow = makeWarning(m_page, &m_conflictText, &m_conflictIcon);
    column->addWidget(m_conflictRow);
    m_overlapRow = makeWarning(m_page, &m_overlapText, &m_overlapIcon);
    column->addWidget(m_overlapRow);
    column->addWidget(makeContent(m_page));
    column->addWidget(makePreview(m_page));
    column->addWidget(makeSwitches(m_page));
    column->addWidget(makeFooter(m_page));
    column->addStretch(1);
    setWidget(m_page);
    // The label field, the insert bar's buttons and the scroll bar in the outlined style of the
    // settings page. Only these: the abbreviation's box, the content and the labels are drawn by
    // their style sheets, which lose their padding, fills and fonts over a style of their own.
    for (QWidget *control : {static_cast<QWidget *>(m_label), static_cast<QWidget *>(verticalScrollBar()),
                             static_cast<QWidget *>(horizontalScrollBar())})
        control->setStyle(ControlStyle::instance());
    ControlStyle::apply(m_insertBar);

    m_prefixText = m_store.prefix(std::optional<QUuid>());
    fillFields();

    connect(&m_appearance, &AppearanceSettings::paletteChanged, this, &SnippetEditor::restyle);
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        connect(look, &ApplicationAppearance::darkChanged, this, &SnippetEditor::restyle);
    connect(&m_loc, &LocalizationManager::languageChanged, this, &SnippetEditor::refresh);
    restyle();

    m_focusAbbreviation.setSingleShot(true);
    m_focusAbbreviation.setInterval(focusDelayMs);
    connect(&m_focusAbbreviation, &QTimer::timeout, this, [this] { m_abbreviation->setFocus(Qt::OtherFocusReason); });
    if (focusAbbreviationOnAppear)
        m_focusAbbreviation.start();
}

SnippetEditor::~SnippetEditor() = default;

// ---- Building ------------------------------------------------------------------------------

QWidget *SnippetEditor::makeFieldLabel(QWidget *parent, const QString &symbol, const QString &key)
{
    auto *label = new QWidget(parent);
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    FieldLabel field{new QLabel(label), plainLabel(label, TextStyle::subheadline), symbol, key};
    row->addWidget(field.icon);
    row->addWidget(field.text);
    row->addStretch(1);
    m_fieldLabels.append(field);
    return label;
}

QWidget *SnippetEditor::makeHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *abbreviation = new QVBoxLayout;
    abbreviation->setSpacing(4);
    abbreviation->addWidget(makeFieldLabel(header, QStringLiteral("tag"), QStringLiteral("editor.abbreviation.label")));
    m_abbreviationBox = new QFrame(header);
    m_abbreviationBox->setObjectName(QStringLiteral("abbreviationBox"));
    m_abbreviationBox->setFixedSize(abbreviationBoxSize);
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
    connect(m_abbreviation, &QLineEdit::textChanged, this, &SnippetEditor::abbreviationEdited);
    box->addWidget(m_abbreviation, 1);
    abbreviation->addWidget(m_abbreviationBox);
    row->addLayout(abbreviation);

    auto *label = new QVBoxLayout;
    label->setSpacing(4);
    label->addWidget(makeFieldLabel(header, QStringLiteral("text.alignleft"), QStringLiteral("editor.label.label")));
    m_label = new QLineEdit(header);
    m_label->setObjectName(QStringLiteral("label"));
    connect(m_label, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_filling || text == m_snippet.label)
            return;
        m_snippet.label = text;
        report();
    });
    label->addWidget(m_label);
    row->addLayout(label, 1);
    row->setAlignment(Qt::AlignTop);
    return header;
}

QWidget *SnippetEditor::makeWarning(QWidget *parent, QLabel **text, QLabel **icon)
{
    auto *warning = new QWidget(parent);
    auto *row = new QHBoxLayout(warning);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    *icon = new QLabel(warning);
    row->addWidget(*icon, 0, Qt::AlignTop);
    *text = plainLabel(warning, TextStyle::subheadline);
    QFont font = (*text)->font();
    font.setWeight(QFont::DemiBold);
    (*text)->setFont(font);
    (*text)->setWordWrap(true);
    row->addWidget(*text, 1);
    warning->hide();
    return warning;
}

QWidget *SnippetEditor::makeContent(QWidget *parent)
{
    auto *section = new QWidget(parent);
    m_contentColumn = new QVBoxLayout(section);
    m_contentColumn->setContentsMargins(0, 0, 0, 0);
    m_contentColumn->setSpacing(6);
    m_contentColumn->addWidget(makeFieldLabel(section, QStringLiteral("doc.plaintext"), QStringLiteral("editor.content")));
    m_insertBar = new InsertBar(*this, section);
    m_contentColumn->addWidget(m_insertBar);
    m_text = new QPlainTextEdit(section);
    m_text->setObjectName(QStringLiteral("content"));
    m_text->setFont(SemanticStyle::monospaced(TextStyle::body));
    m_text->setMinimumHeight(contentMinimumHeight);
    m_text->setTabChangesFocus(false);
    m_textLoader = new TextAreaLoader(m_text);
    connect(m_text, &QPlainTextEdit::textChanged, this, &SnippetEditor::contentEdited);
    m_excerptNotice = plainLabel(section, TextStyle::subheadline);
    m_excerptNotice->setObjectName(QStringLiteral("excerptNotice"));
    m_excerptNotice->setWordWrap(true);
    m_excerptNotice->hide();
    m_mutedLabels.append(m_excerptNotice);
    m_contentColumn->addWidget(m_excerptNotice);
    m_contentColumn->addWidget(m_text);
    m_placeholdersHelp = plainLabel(section, TextStyle::subheadline);
    m_placeholdersHelp->setWordWrap(true);
    m_mutedLabels.append(m_placeholdersHelp);
    m_contentColumn->addWidget(m_placeholdersHelp);
    return section;
}

QWidget *SnippetEditor::makePreview(QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makeFieldLabel(section, QStringLiteral("eye"), QStringLiteral("editor.preview.label")));
    m_previewBox = new QFrame(section);
    m_previewBox->setObjectName(QStringLiteral("previewBox"));
    auto *inside = new QVBoxLayout(m_previewBox);
    inside->setContentsMargins(10, 10, 10, 10);
    m_preview = new PreviewText(m_previewBox);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setFont(Typography::sized(TextStyle::body));
    inside->addWidget(m_preview);
    column->addWidget(m_previewBox);
    return section;
}

QWidget *SnippetEditor::makeSwitches(QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto padded = [section](QWidget *content) {
        auto *row = new QWidget(section);
        auto *layout = new QVBoxLayout(row);
        layout->setContentsMargins(0, 7, 0, 7);
        layout->setSpacing(4);
        layout->addWidget(content);
        return std::make_pair(row, layout);
    };
    const auto divider = [this, section] {
        auto *line = new PaletteDivider(m_appearance, Qt::Horizontal, section);
        m_dividers.append(line);
        return line;
    };

    m_enabled = new InkToggle(QString(), section);
    m_enabled->setObjectName(QStringLiteral("enabled"));
    connect(m_enabled, &InkToggle::toggled, this, [this](bool on) {
        if (m_filling || on == m_snippet.enabled)
            return;
        m_snippet.enabled = on;
        report();
    });
    column->addWidget(padded(m_enabled).first);
    column->addWidget(divider());

    m_adaptCase = new InkToggle(QString(), section);
    m_adaptCase->setObjectName(QStringLiteral("adaptCase"));
    connect(m_adaptCase, &InkToggle::toggled, this, [this](bool on) {
        if (m_filling || on == m_snippet.adaptCase)
            return;
        m_snippet.adaptCase = on;
        report();
    });
    auto [adaptRow, adaptLayout] = padded(m_adaptCase);
    m_adaptHelp = plainLabel(adaptRow, TextStyle::subheadline);
    m_adaptHelp->setWordWrap(true);
    m_mutedLabels.append(m_adaptHelp);
    adaptLayout->addWidget(m_adaptHelp);
    m_examples = new QGridLayout;
    m_examples->setHorizontalSpacing(8);
    m_examples->setVerticalSpacing(3);
    m_examples->setContentsMargins(0, 2, 0, 0);
    adaptLayout->addLayout(m_examples);
    column->addWidget(adaptRow);
    column->addWidget(divider());

    m_caseSensitive = new InkToggle(QString(), section);
    m_caseSensitive->setObjectName(QStringLiteral("caseSensitive"));
    connect(m_caseSensitive, &InkToggle::toggled, this, [this](bool on) {
        if (m_filling || m_snippet.adaptCase || on == m_snippet.caseSensitive)
            return;
        m_snippet.caseSensitive = on;
        report();
    });
    auto [caseRow, caseLayout] = padded(m_caseSensitive);
    m_caseSensitiveHelp = plainLabel(caseRow, TextStyle::subheadline);
    m_caseSensitiveHelp->setWordWrap(true);
    m_mutedLabels.append(m_caseSensitiveHelp);
    caseLayout->addWidget(m_caseSensitiveHelp);
    m_caseLocked = plainLabel(caseRow, TextStyle::subheadline);
    m_caseLocked->setWordWrap(true);
    m_mutedLabels.append(m_caseLocked);
    caseLayout->addWidget(m_caseLocked);
    column->addWidget(caseRow);
    return section;
}

QWidget *SnippetEditor::makeFooter(QWidget *parent)
{
    auto *footer = new QWidget(parent);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    m_dates = plainLabel(footer, TextStyle::subheadline);
    m_dates->setObjectName(QStringLiteral("dates"));
    row->addWidget(m_dates);
    row->addStretch(1);
    m_count = plainLabel(footer, TextStyle::subheadline);
    m_count->setObjectName(QStringLiteral("charCount"));
    row->addWidget(m_count);
    m_mutedLabels.append(m_dates);
    m_mutedLabels.append(m_count);
    return footer;
}

// ---- Language ------------------------------------------------------------------------------

PlaceholderSyntax::Language SnippetEditor::language() const
{
    return LanguageResolver::placeholderLanguage(LanguageResolver::effectiveLanguageCode(
        LocalizationManager::systemPreferredLanguages(), m_loc.language()));
}

QLocale SnippetEditor::displayLocale() const
{
    return InterfaceLocale::of(m_loc);
}

// ---- The working copy ----------------------------------------------------------------------

void SnippetEditor::report()
{
    refresh();
    m_onChange(m_snippet);
}

void SnippetEditor::fillFields()
{
    m_filling = true;
    m_abbreviation->setText(m_snippet.abbreviation);
    m_label->setText(m_snippet.label);
    // The first filling is no edit: opening a snippet never writes it.
    const QString display = PlaceholderSyntax::toDisplay(m_snippet.content, language());
    m_showsExcerpt = !editsInFull(display);
    m_insertBar->setEnabled(!m_showsExcerpt);
    m_excerptNotice->setVisible(m_showsExcerpt);
    m_textLoader->load(m_showsExcerpt ? QuickAddText::excerpt(display) + QStringLiteral("\u2026") : display,
                       m_showsExcerpt);
    m_filling = false;
    refresh();
}

void SnippetEditor::adopt(const Snippet &snippet)
{
    m_snippet = snippet;
    fillFields();
}

void SnippetEditor::followModified(const QDateTime &modifiedAt)
{
    if (modifiedAt == m_snippet.modifiedAt)
        return;
    m_snippet.modifiedAt = modifiedAt;
    showDates();
}

void SnippetEditor::unload()
{
    m_focusAbbreviation.stop();
    m_textLoader->cancel();
    closeInsertSteps();
}

void SnippetEditor::load(const Snippet &snippet, bool focusAbbreviation)
{
    unload();
    m_snippet = snippet;
    m_conflicts.clear();
    m_overlaps.clear();
    // Setting the texts also clears the fields' undo histories: an undo never brings back a word
    // of the snippet shown before.
    fillFields();
    verticalScrollBar()->setValue(0);
    if (focusAbbreviation)
        m_focusAbbreviation.start();
}

void SnippetEditor::setInputs(const QString &prefix, const QList<SearchHit> &conflicts, const QList<SearchHit> &overlaps)
{
    m_prefixText = prefix;
    m_conflicts = conflicts;
    m_overlaps = overlaps;
    refresh();
}

void SnippetEditor::abbreviationEdited(const QString &text)
{
    if (m_filling)
        return;
    QString cleaned = withoutWhitespace(text);
    while (!m_prefixText.isEmpty() && cleaned.startsWith(m_prefixText))
        cleaned = cleaned.mid(m_prefixText.size());
    if (cleaned != text) {
        // The correction is itself an edit; it lands here again and finds nothing left to do.
        m_abbreviation->setText(cleaned);
        return;
    }
    if (cleaned == m_snippet.abbreviation)
        return;
    m_snippet.abbreviation = cleaned;
    report();
}

bool SnippetEditor::editsInFull(QStringView display)
{
    return QuickAddText::fitsLayout(display, editableLength, longestEditableLine);
}

void SnippetEditor::contentEdited()
{
    if (m_filling || m_showsExcerpt)
        return;
    const QString storage = PlaceholderSyntax::toStorage(m_text->toPlainText());
    if (storage == m_snippet.content) {
        refresh();
        return;
    }
    m_snippet.content = storage;
    report();
}

QString SnippetEditor::displayText() const
{
    return m_showsExcerpt || m_textLoader->isLoading() ? PlaceholderSyntax::toDisplay(m_snippet.content, language())
                                                       : m_text->toPlainText();
}

void SnippetEditor::appendDisplay(const QString &text)
{
    if (m_showsExcerpt)
        return;
    m_textLoader->finish();
    QTextCursor end(m_text->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

void SnippetEditor::startRecording()
{
    if (m_recorder)
        return;
    const QPointer<QWidget> typingIn = fieldInUse();
    auto *recorder = new KeyRecorder(m_loc, m_appearance, language(), [this, typingIn](const std::optional<QString> &text) {
        removeRecorder();
        if (text)
            appendDisplay(*text);
        returnFocus(typingIn);
    });
    m_recorder = recorder;
    m_contentColumn->insertWidget(m_contentColumn->indexOf(m_insertBar) + 1, recorder);
    recorder->show();
    recorder->start();
}

void SnippetEditor::openFillIn(FillInKind kind)
{
    if (m_form && m_form->isVisible())
        return;
    const PlaceholderSyntax::Language keywords = language();
    auto *form = new FillInForm(
        kind, m_loc, [this, keywords](const QString &placeholder) { appendDisplay(PlaceholderSyntax::toDisplay(placeholder, keywords)); },
        this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    m_form = form;
    const QPointer<QWidget> typingIn = fieldInUse();
    connect(form, &QDialog::finished, this, [this, typingIn] { returnFocus(typingIn); });
    form->open();
}

void SnippetEditor::removeRecorder()
{
    if (!m_recorder)
        return;
    m_recorder->hide();
    m_recorder->deleteLater();
    m_recorder = nullptr;
}

void SnippetEditor::closeInsertSteps()
{
    removeRecorder();
    if (m_form) {
        // Its placeholder and its hand-back of the keyboard were meant for the snippet shown
        // when it opened.
        disconnect(m_form, nullptr, this, nullptr);
        m_form->close();
        m_form = nullptr;
    }
}

QWidget *SnippetEditor::fieldInUse() const
{
    // The insert bar's buttons never take the focus, and its menus give it back when they close,
    // so what has it now is where the user was typing; anything outside this window is not.
    QWidget *focused = QApplication::focusWidget();
    return focused && focused->window() == window() ? focused : m_text;
}

void SnippetEditor::returnFocus(const QPointer<QWidget> &to)
{
    // The recorder held the keyboard and is gone, or a dialog closed and left its window
    // inactive: either way the next words the user types would go nowhere.
    QWidget *target = to ? to.data() : m_text;
    if (!target->isVisible())
        return;
    target->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

// ---- Derived texts -------------------------------------------------------------------------

QString SnippetEditor::previewText() const
{
    QString text = Text::left(m_snippet.content, previewLength);
    const bool cut = text.size() < m_snippet.content.size();
    static const QRegularExpression keyPattern(QStringLiteral("%key:([^%]+)%"));
    QList<QRegularExpressionMatch> matches;
    for (auto it = keyPattern.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const QString key = match->captured(1);
        QString glyph;
        if (key == u"tab")
            glyph = QStringLiteral(" \u21e5 ");
        else if (key == u"return" || key == u"enter")
            glyph = QStringLiteral(" \u21b5 ");
        else if (key == u"esc")
            glyph = QStringLiteral(" \u238b ");
        else if (key == u"up")
            glyph = QStringLiteral("\u2191");
        else if (key == u"down")
            glyph = QStringLiteral("\u2193");
        else if (key == u"left")
            glyph = QStringLiteral("\u2190");
        else if (key == u"right")
            glyph = QStringLiteral("\u2192");
        else
            glyph = QStringLiteral(" [") + PlaceholderSyntax::displayKeyName(key, language()) + QStringLiteral("] ");
        text.replace(match->capturedStart(), match->capturedLength(), glyph);
    }
    QString rendered =
        MacroPreview::render(text, QDateTime::currentDateTime(), QTimeZone::systemTimeZone(), displayLocale());
    if (cut)
        rendered += QStringLiteral("\u2026");
    return rendered.isEmpty() ? m_loc.localized(QStringLiteral("snippets.row.empty")) : rendered;
}

std::pair<QString, QString> SnippetEditor::caseSensitiveSample() const
{
    const QString sample = hasCasedLetter(m_snippet.abbreviation)
        ? m_snippet.abbreviation
        : m_loc.localized(QStringLiteral("editor.adaptCase.sampleAbbr"));
    const QString other = sample == Text::upper(sample) ? Text::lower(sample) : Text::upper(sample);
    return {m_prefixText + sample, m_prefixText + other};
}

// ---- Showing -------------------------------------------------------------------------------

void SnippetEditor::refresh()
{
    const QString trigger = m_prefixText + m_snippet.abbreviation;
    m_prefix->setText(m_prefixText.isEmpty() ? QStringLiteral(" ") : m_prefixText);
    m_prefix->setToolTip(m_loc.localized(QStringLiteral("editor.prefix.help")));
    m_abbreviation->setPlaceholderText(m_loc.localized(QStringLiteral("editor.abbreviation.placeholder")));
    m_label->setPlaceholderText(m_loc.localized(QStringLiteral("editor.label.placeholder")));

    m_conflictRow->setVisible(!m_conflicts.isEmpty());
    if (m_conflicts.size() == 1)
        m_conflictText->setText(
            m_loc.localized(QStringLiteral("editor.conflict.one"), {trigger, m_conflicts.first().groupName}));
    else if (m_conflicts.size() > 1)
        m_conflictText->setText(
            m_loc.localized(QStringLiteral("editor.conflict.many"), {trigger, int(m_conflicts.size())}));
    m_overlapRow->setVisible(!m_overlaps.isEmpty());
    if (!m_overlaps.isEmpty()) {
        const SearchHit &first = m_overlaps.first();
        m_overlapText->setText(m_loc.localized(
            QStringLiteral("editor.overlap"),
            {m_store.prefix(std::optional<QUuid>(first.groupID)) + first.snippet.abbreviation, trigger}));
    }

    m_placeholdersHelp->setText(m_loc.localized(QStringLiteral("editor.placeholders.help")));
    m_excerptNotice->setText(m_loc.localized(QStringLiteral("editor.excerpt")));
    m_preview->setText(previewText());
    m_preview->copyAction()->setText(m_loc.localized(QStringLiteral("menu.copy")));
    m_preview->selectAllAction()->setText(m_loc.localized(QStringLiteral("menu.selectAll")));

    m_filling = true;
    m_enabled->setText(m_loc.localized(QStringLiteral("editor.enabled")));
    m_enabled->setChecked(m_snippet.enabled);
    m_adaptCase->setText(m_loc.localized(QStringLiteral("editor.adaptCase")));
    m_adaptCase->setChecked(m_snippet.adaptCase);
    m_caseSensitive->setText(m_loc.localized(QStringLiteral("editor.caseSensitive")));
    m_caseSensitive->setChecked(m_snippet.caseSensitive && !m_snippet.adaptCase);
    m_caseSensitive->setEnabled(!m_snippet.adaptCase);
    m_filling = false;

    const QString sampleAbbreviation = m_loc.localized(QStringLiteral("editor.adaptCase.sampleAbbr"));
    const QString sampleText = m_loc.localized(QStringLiteral("editor.adaptCase.sampleText"));
    m_adaptHelp->setText(m_loc.localized(QStringLiteral("editor.adaptCase.help"),
                                         {m_prefixText + sampleAbbreviation, sampleText}));
    // The examples depend only on the prefix, the language and the palette: not rebuilt per key.
    const QString examplesKey = m_prefixText + u'\n' + sampleAbbreviation + u'\n' + sampleText + u'\n'
        + QString::number(int(m_appearance.palette())) + QWidget::palette().color(QPalette::WindowText).name();
    if (examplesKey != m_examplesKey) {
    m_examplesKey = examplesKey;
    while (QLayoutItem *item = m_examples->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Palette palette = Palette::named(m_appearance.palette());
    const QString muted = colourRule(palette.muted.resolved());
    const QString typedForms[] = {sampleAbbreviation,
                                  sampleAbbreviation.isEmpty()
                                      ? sampleAbbreviation
                                      : Text::upper(sampleAbbreviation.left(1)) + sampleAbbreviation.mid(1),
                                  Text::upper(sampleAbbreviation)};
    const char *noteKeys[] = {"editor.adaptCase.asStored", "editor.adaptCase.firstLetter", "editor.adaptCase.allCaps"};
    const int arrow = Typography::pixelSize(TextStyle::subheadline);
    for (int row = 0; row < 3; ++row) {
        auto *typed = plainLabel(m_page, TextStyle::subheadline);
        typed->setFont(SemanticStyle::monospaced(TextStyle::subheadline, QFont::DemiBold));
        typed->setText(m_prefixText + typedForms[row]);
        auto *symbol = new QLabel(m_page);
        symbol->setPixmap(SystemSymbol::pixmap(QStringLiteral("arrow.right"), QSize(arrow, arrow),
                                               palette.muted.resolved(), devicePixelRatioF()));
        auto *result = plainLabel(m_page, TextStyle::subheadline);
        result->setText(m_loc.localized(
            QStringLiteral("editor.adaptCase.quoted"),
            {CaseAdapter::adapt(sampleText, m_prefixText + typedForms[row], m_prefixText + sampleAbbreviation)}));
        auto *note = plainLabel(m_page, TextStyle::subheadline);
        note->setText(m_loc.localized(QString::fromLatin1(noteKeys[row])));
        note->setStyleSheet(muted);
        m_examples->addWidget(typed, row, 0);
        m_examples->addWidget(symbol, row, 1);
        m_examples->addWidget(result, row, 2);
        m_examples->addWidget(note, row, 3);
    }
    m_examples->setColumnStretch(4, 1);
    }

    const auto [exact, other] = caseSensitiveSample();
    m_caseSensitiveHelp->setText(m_loc.localized(QStringLiteral("editor.caseSensitive.help"), {exact, other}));
    m_caseLocked->setVisible(m_snippet.adaptCase);
    m_caseLocked->setText(m_loc.localized(QStringLiteral("editor.caseSensitive.locked"),
                                          {m_loc.localized(QStringLiteral("editor.adaptCase"))}));

    showDates();
    // Counted again only when the content changed: a long one takes a while to count.
    if (!m_counted || !m_counted->first.isSharedWith(m_snippet.content))
        m_counted = std::pair(m_snippet.content, Text::length(m_snippet.content));
    m_count->setText(m_loc.localized(QStringLiteral("editor.charCount"), {qlonglong(m_counted->second)}));

    for (const FieldLabel &label : std::as_const(m_fieldLabels))
        label.text->setText(m_loc.localized(label.key));
}

void SnippetEditor::showDates()
{
    const QLocale locale = displayLocale();
    const auto dateText = [&locale](const QDateTime &date) {
        return locale.toString(date.toLocalTime().date(), QStringLiteral("d MMM yyyy"));
    };
    m_dates->setText(m_loc.localized(QStringLiteral("editor.dates"),
                                     {dateText(m_snippet.createdAt), dateText(m_snippet.modifiedAt)}));
}

void SnippetEditor::restyle()
{
    const Palette palette = Palette::named(m_appearance.palette());
    const QString window = SemanticStyle::css(palette.window.resolved());
    const QString field = SemanticStyle::css(palette.field.resolved());
    // The palette's divider colour, deepened where it would not stand out from the window, as
    // the outline of the label field beside the abbreviation's box.
    const QPalette roles = ControlStyle::surfaced(QWidget::palette(), palette, palette.window.resolved());
    const QString line = SemanticStyle::css(ControlStyle::outline(roles));
    const QString border = QStringLiteral("%1px solid %2").arg(palette.borderWidth).arg(line);
    const QString muted = colourRule(palette.muted.resolved());
    const qreal radius = palette.smallRadius;

    setStyleSheet(QStringLiteral("QScrollArea#snippetEditor, QWidget#editorPage { background: %1; }").arg(window));
    m_abbreviationBox->setStyleSheet(
        QStringLiteral("QFrame#abbreviationBox { border: %1; border-radius: %2px; }").arg(border).arg(radius));
    m_prefix->setStyleSheet(QStringLiteral("%1 background: %2; padding: 0 9px; border-top-left-radius: %3px;"
                                           " border-bottom-left-radius: %3px;")
                                .arg(muted, field)
                                .arg(radius));
    // Scoped to the field: a rule without a selector also reaches the menu it opens on a right click.
    m_abbreviation->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; padding: 0 8px; }"));
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { border: %1; border-radius: %2px; padding: 6px; background: %3; }")
                              .arg(border)
                              .arg(radius)
                              .arg(window));
    m_previewBox->setStyleSheet(
        QStringLiteral("QFrame#previewBox { background: %1; border-radius: %2px; }").arg(field).arg(radius));
    for (QLabel *label : std::as_const(m_mutedLabels))
        label->setStyleSheet(muted);
    const QColor warn = palette.warn.resolved();
    const int iconSize = Typography::pixelSize(TextStyle::subheadline);
    for (QLabel *icon : {m_conflictIcon, m_overlapIcon})
        icon->setPixmap(SystemSymbol::pixmap(QStringLiteral("exclamationmark.triangle.fill"), QSize(iconSize, iconSize),
                                             warn, devicePixelRatioF()));
    for (QLabel *text : {m_conflictText, m_overlapText})
        text->setStyleSheet(colourRule(warn));
    for (const FieldLabel &label : std::as_const(m_fieldLabels)) {
        label.text->setStyleSheet(muted);
        label.icon->setPixmap(SystemSymbol::pixmap(label.symbol, QSize(iconSize, iconSize), palette.muted.resolved(),
                                                   devicePixelRatioF()));
    }
    refresh();
    m_insertBar->refresh();
    for (QWidget *divider : std::as_const(m_dividers))
        divider->update();
}

void SnippetEditor::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    // Restyling sets style sheets, which change the palette again: once per outside change.
    if (event->type() == QEvent::PaletteChange && !m_restyling) {
        m_restyling = true;
        restyle();
        m_restyling = false;
    }
}
