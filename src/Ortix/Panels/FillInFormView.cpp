#include "Panels/FillInFormView.h"

#include "Localization/LocalizationManager.h"
#include "Text/Text.h"
#include "UI/ApplicationAppearance.h"
#include "UI/ControlStyle.h"
#include "UI/FormTextArea.h"
#include "UI/ReturnKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr int formInset = 16;
constexpr int formSpacing = 12;
constexpr int fieldListInset = 2;
constexpr int fieldSpacing = 10;
constexpr int captionSpacing = 4;
constexpr int areaHeight = 80;
// The cursor goes into the first line once the panel has settled on screen and taken the focus.
constexpr auto initialFocusDelay = 100ms;

// A part is included unless its value says "no", in any case; a missing value includes it.
bool isIncluded(const QString &value)
{
    return Text::lower(value) != QStringLiteral("no");
}

} // namespace

FillInFormView::FillInFormView(const QList<FillField> &fields, const LocalizationManager &loc,
                               SubmitAction onSubmit, CancelAction onCancel, QWidget *parent)
    : QWidget(parent)
    , m_fields(fields)
    , m_onSubmit(std::move(onSubmit))
    , m_onCancel(std::move(onCancel))
{
    for (const FillField &field : m_fields)
        m_values.insert(field.id, field.defaultValue);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(formInset, formInset, formInset, formInset);
    layout->setSpacing(formSpacing);

    m_fieldList = new QWidget;
    auto *list = new QVBoxLayout(m_fieldList);
    list->setContentsMargins(fieldListInset, fieldListInset, fieldListInset, fieldListInset);
    list->setSpacing(fieldSpacing);
    for (const FillField &field : m_fields)
        list->addWidget(makeControl(field, loc));
    list->addStretch();

    m_scrollArea = new QScrollArea;
    m_scrollArea->setObjectName(QStringLiteral("fields"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setWidget(m_fieldList);
    layout->addWidget(m_scrollArea);

    m_buttonRow = new QWidget;
    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    auto *cancelButton = new QPushButton(loc.localized(QStringLiteral("common.cancel")));
    cancelButton->setObjectName(QStringLiteral("cancel"));
    auto *insertButton = new QPushButton(loc.localized(QStringLiteral("fillin.insert")));
    insertButton->setObjectName(QStringLiteral("insert"));
    insertButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(insertButton);
    layout->addWidget(m_buttonRow);
    connect(cancelButton, &QPushButton::clicked, this, &FillInFormView::cancel);
    connect(insertButton, &QPushButton::clicked, this, &FillInFormView::submit);

    // Window-wide keys, so they work wherever the focus is. A multi-line box claims Return for
    // itself before a shortcut sees it; a line, a pop-up or a switch does not. Return on a button
    // presses that button; Control+Return submits from anywhere, the multi-line box too.
    ReturnKey::route(this, [this] { submit(); });
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, &FillInFormView::submit);
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &FillInFormView::cancel);

    setMinimumWidth(minimumWidth);
    const int chrome = formInset * 2 + formSpacing + m_buttonRow->sizeHint().height();
    m_scrollArea->setFixedHeight(
        qMin(m_fieldList->sizeHint().height(), maximumHeight - chrome));
}

QWidget *FillInFormView::captioned(const QString &caption, QWidget *control)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(captionSpacing);
    auto *label = new QLabel(caption);
    QFont font = label->font();
    // A size below the body text, for a caption that sits over its control.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 11.0 / 13.0);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
    layout->addWidget(control);
    return box;
}

QWidget *FillInFormView::makeControl(const FillField &field, const LocalizationManager &loc)
{
    const int id = field.id;
    const QString objectName = QStringLiteral("field-%1").arg(id);

    if (field.kind.is<FillField::Kind::Text>()) {
        auto *line = new QLineEdit(m_values.value(id));
        line->setObjectName(objectName);
        line->setPlaceholderText(field.name);
        connect(line, &QLineEdit::textChanged, this, [this, id](const QString &text) { m_values[id] = text; });
        m_typable.insert(id, line);
        return captioned(field.name, line);
    }

    if (field.kind.is<FillField::Kind::Area>()) {
        auto *box = new QPlainTextEdit(m_values.value(id));
        box->setObjectName(objectName);
        box->setFixedHeight(areaHeight);
        FormTextArea::tabLeaves(box);
        box->setFrameShape(QFrame::NoFrame);
        // Outlined like the lines above and below it, visibly in both looks. The sheet holds the
        // colour itself, so it is written again when the look changes with the panel open.
        const auto outline = [box] {
            box->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 2px; }")
                                   .arg(ControlStyle::outline(box->palette()).name()));
        };
        outline();
        if (ApplicationAppearance *look = ApplicationAppearance::instance())
            connect(look, &ApplicationAppearance::darkChanged, box, outline);
        connect(box, &QPlainTextEdit::textChanged, this,
                [this, id, box] { m_values[id] = box->toPlainText(); });
        m_typable.insert(id, box);
        return captioned(field.name, box);
    }

    if (const auto *popup = field.kind.as<FillField::Kind::Popup>()) {
        auto *choice = new QComboBox;
        choice->setObjectName(objectName);
        const QStringList options = popup->options;
        choice->addItems(options);
        // A default that is none of the options selects nothing and stays the value.
        choice->setCurrentIndex(options.indexOf(m_values.value(id)));
        connect(choice, &QComboBox::currentIndexChanged, this, [this, id, options](int index) {
            if (index >= 0 && index < options.size())
                m_values[id] = options.at(index);
        });
        return captioned(field.name, choice);
    }

    auto *include = new QCheckBox(loc.localized(QStringLiteral("fillin.include"), {field.name}));
    include->setObjectName(objectName);
    include->setChecked(isIncluded(m_values.value(id)));
    connect(include, &QCheckBox::toggled, this, [this, id](bool on) {
        m_values[id] = on ? QStringLiteral("yes") : QStringLiteral("no");
    });
    return include;
}

std::optional<int> FillInFormView::focusedField() const
{
    for (auto it = m_typable.cbegin(); it != m_typable.cend(); ++it) {
        if (it.value()->hasFocus())
            return it.key();
    }
    return std::nullopt;
}

std::optional<int> FillInFormView::firstTypableField(const QList<FillField> &fields)
{
    for (const FillField &field : fields) {
        if (field.kind.is<FillField::Kind::Text>() || field.kind.is<FillField::Kind::Area>())
            return field.id;
    }
    return std::nullopt;
}

int FillInFormView::fittingHeight() const
{
    return qMin(layout()->sizeHint().height(), maximumHeight);
}

void FillInFormView::submit()
{
    if (m_onSubmit)
        m_onSubmit(m_values);
}

void FillInFormView::cancel()
{
    if (m_onCancel)
        m_onCancel();
}

void FillInFormView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    if (const auto first = firstTypableField(m_fields)) {
        QTimer::singleShot(initialFocusDelay, this, [this, id = *first] {
            if (QWidget *control = m_typable.value(id))
                control->setFocus(Qt::OtherFocusReason);
        });
    }
}
