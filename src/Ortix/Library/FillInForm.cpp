#include "Library/FillInForm.h"

#include "Localization/LocalizationManager.h"
#include "Placeholders/FillInBuilder.h"
#include "Panels/SemanticStyle.h"
#include "UI/ApplicationAppearance.h"
#include "UI/Contrast.h"
#include "UI/ControlStyle.h"
#include "UI/FormTextArea.h"
#include "UI/InkToggle.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int contentMinimumHeight = 80;
const QColor warningRed(0xe0, 0x2b, 0x2b);

// The warning red moved just far enough toward black or white to be read on `background`: the
// red itself falls short of it on the light and the dark surface alike.
QString warningSheet(const QColor &background)
{
    return QStringLiteral("color: %1;").arg(SemanticStyle::css(Contrast::legible(warningRed, background)));
}

QIcon removeSymbol(const QPalette &palette)
{
    return SystemSymbol::icon(QStringLiteral("minus.circle"), palette.color(QPalette::ButtonText));
}

QString titleKey(FillInKind kind)
{
    return QStringLiteral("fillinForm.") + FillInKinds::rawValue(kind) + QStringLiteral(".title");
}

QString initialName(FillInKind kind)
{
    switch (kind) {
    case FillInKind::area:
        return QStringLiteral("notes");
    case FillInKind::popup:
        return QStringLiteral("choice");
    case FillInKind::part:
        return QStringLiteral("section");
    case FillInKind::text:
        break;
    }
    return QStringLiteral("field");
}

} // namespace

FillInForm::FillInForm(FillInKind kind, const LocalizationManager &loc, InsertHandler onInsert, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_loc(loc)
    , m_onInsert(std::move(onInsert))
{
    setObjectName(QStringLiteral("fillInForm"));
    setWindowModality(Qt::WindowModal);
    // A sheet of the window it belongs to: it takes that window's palette and font design.
    setAttribute(Qt::WA_WindowPropagation);
    setWindowTitle(m_loc.localized(titleKey(kind)));
    setMinimumWidth(minimumWidth);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(18, 18, 18, 18);
    stack->setSpacing(14);
    auto *title = new QLabel(m_loc.localized(titleKey(kind)), this);
    title->setObjectName(QStringLiteral("formTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(Typography::sized(TextStyle::headline));
    stack->addWidget(title);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_name = new QLineEdit(initialName(kind), this);
    m_name->setObjectName(QStringLiteral("name"));
    form->addRow(m_loc.localized(QStringLiteral("fillinForm.field.name")), m_name);
    m_nameWarning = makeWarning(QStringLiteral("fillinForm.warn.name"));
    form->addRow(QString(), m_nameWarning);
    connect(m_name, &QLineEdit::textChanged, this, &FillInForm::revalidate);

    if (kind == FillInKind::text || kind == FillInKind::area) {
        m_default = new QLineEdit(this);
        m_default->setObjectName(QStringLiteral("default"));
        form->addRow(m_loc.localized(QStringLiteral("fillinForm.field.default")), m_default);
        m_defaultWarning = makeWarning(QStringLiteral("fillinForm.warn.default"));
        form->addRow(QString(), m_defaultWarning);
        connect(m_default, &QLineEdit::textChanged, this, &FillInForm::revalidate);
    } else if (kind == FillInKind::popup) {
        auto *heading = new QLabel(m_loc.localized(QStringLiteral("fillinForm.field.options")), this);
        heading->setTextFormat(Qt::PlainText);
        QFont headingFont = heading->font();
        headingFont.setWeight(QFont::DemiBold);
        heading->setFont(headingFont);
        form->addRow(heading);
        auto *options = new QWidget(this);
        m_optionsColumn = new QVBoxLayout(options);
        m_optionsColumn->setContentsMargins(0, 0, 0, 0);
        m_optionsColumn->setSpacing(6);
        form->addRow(options);
        m_addOption = new QPushButton(m_loc.localized(QStringLiteral("fillinForm.option.add")), this);
        m_addOption->setObjectName(QStringLiteral("addOption"));
        m_addOption->setIcon(SystemSymbol::icon(QStringLiteral("plus"), palette().color(QPalette::ButtonText)));
        connect(m_addOption, &QPushButton::clicked, this, &FillInForm::addOptionRow);
        form->addRow(QString(), m_addOption);
        m_defaultPicker = new QComboBox(this);
        m_defaultPicker->setObjectName(QStringLiteral("defaultPicker"));
        connect(m_defaultPicker, &QComboBox::activated, this, [this](int index) {
            m_popupDefault = m_defaultPicker->itemData(index).toString();
            revalidate();
        });
        form->addRow(m_loc.localized(QStringLiteral("fillinForm.field.default")), m_defaultPicker);
        m_pickedWarning = makeWarning(QStringLiteral("fillinForm.warn.defaultNotOption"));
        form->addRow(QString(), m_pickedWarning);
        addOptionRow();
        addOptionRow();
    } else {
        m_include = new InkToggle(m_loc.localized(QStringLiteral("fillinForm.field.includeByDefault")), this);
        m_include->setObjectName(QStringLiteral("includeByDefault"));
        m_include->setChecked(true);
        form->addRow(m_include);
        auto *heading = new QLabel(m_loc.localized(QStringLiteral("fillinForm.field.contents")), this);
        heading->setTextFormat(Qt::PlainText);
        form->addRow(heading);
        m_content = new QPlainTextEdit(this);
        m_content->setObjectName(QStringLiteral("content"));
        m_content->setFont(SemanticStyle::monospaced(TextStyle::body));
        m_content->setMinimumHeight(contentMinimumHeight);
        FormTextArea::tabLeaves(m_content);
        form->addRow(m_content);
    }
    stack->addLayout(form, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(m_loc.localized(QStringLiteral("fillinForm.cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Every button keeps the dialog's rule: the one with the keyboard takes Return, and Insert
    // takes it from the fields.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_insert = new QPushButton(m_loc.localized(QStringLiteral("fillinForm.insert")), this);
    m_insert->setObjectName(QStringLiteral("insert"));
    m_insert->setDefault(true);
    connect(m_insert, &QPushButton::clicked, this, &FillInForm::insert);
    buttons->addWidget(m_insert);
    stack->addLayout(buttons);

    // Fields, pop-up and buttons outlined like the settings page's; the warnings keep their
    // style sheets, which lose their fonts over a style of their own.
    for (QWidget *control : findChildren<QWidget *>()) {
        if (control->styleSheet().isEmpty())
            control->setStyle(ControlStyle::instance());
    }
    // The warnings' red and the remove symbols are colours worked out for the look they were
    // made in; the form can stay open while the look changes.
    if (ApplicationAppearance *look = ApplicationAppearance::instance()) {
        connect(look, &ApplicationAppearance::darkChanged, this, [this] {
            const QString sheet = warningSheet(palette().color(QPalette::Window));
            for (QLabel *warning : findChildren<QLabel *>()) {
                if (warning->property("warning").toBool())
                    warning->setStyleSheet(sheet);
            }
            for (QPushButton *remove : findChildren<QPushButton *>(QStringLiteral("removeOption")))
                remove->setIcon(removeSymbol(palette()));
        });
    }
    revalidate();
}

QLabel *FillInForm::makeWarning(const QString &key)
{
    auto *warning = new QLabel(m_loc.localized(key), this);
    warning->setTextFormat(Qt::PlainText);
    warning->setWordWrap(true);
    warning->setFont(Typography::sized(TextStyle::subheadline));
    warning->setStyleSheet(warningSheet(palette().color(QPalette::Window)));
    warning->setProperty("warning", true);
    warning->hide();
    return warning;
}

void FillInForm::addOptionRow()
{
    OptionRow option;
    option.row = new QWidget(this);
    auto *column = new QVBoxLayout(option.row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *line = new QHBoxLayout;
    option.field = new QLineEdit(option.row);
    option.field->setObjectName(QStringLiteral("option"));
    option.field->setPlaceholderText(m_loc.localized(QStringLiteral("fillinForm.field.options")));
    line->addWidget(option.field, 1);
    option.remove = new QPushButton(option.row);
    option.remove->setObjectName(QStringLiteral("removeOption"));
    option.remove->setFlat(true);
    option.remove->setIcon(removeSymbol(palette()));
    line->addWidget(option.remove);
    column->addLayout(line);
    option.warning = makeWarning(QStringLiteral("fillinForm.warn.option"));
    option.warning->setParent(option.row);
    column->addWidget(option.warning);
    QWidget *row = option.row;
    connect(option.field, &QLineEdit::textChanged, this, &FillInForm::revalidate);
    connect(option.remove, &QPushButton::clicked, this, [this, row] { removeOptionRow(row); });
    for (QWidget *control : {static_cast<QWidget *>(option.field), static_cast<QWidget *>(option.remove)})
        control->setStyle(ControlStyle::instance());
    m_options.append(option);
    m_optionsColumn->addWidget(option.row);
    revalidate();
}

void FillInForm::removeOptionRow(QWidget *row)
{
    if (m_options.size() < 2)
        return;
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i).row == row) {
            m_options.removeAt(i);
            row->hide();
            row->deleteLater();
            break;
        }
    }
    revalidate();
}

QList<QLineEdit *> FillInForm::optionFields() const
{
    QList<QLineEdit *> fields;
    for (const OptionRow &option : m_options)
        fields.append(option.field);
    return fields;
}

QList<QPushButton *> FillInForm::removeOptionButtons() const
{
    QList<QPushButton *> buttons;
    for (const OptionRow &option : m_options)
        buttons.append(option.remove);
    return buttons;
}

QStringList FillInForm::nonEmptyOptions() const
{
    QStringList options;
    for (const OptionRow &option : m_options) {
        if (!option.field->text().isEmpty())
            options.append(option.field->text());
    }
    return options;
}

void FillInForm::reloadDefaultPicker()
{
    if (!m_defaultPicker)
        return;
    const QSignalBlocker blocker(m_defaultPicker);
    m_defaultPicker->clear();
    m_defaultPicker->addItem(m_loc.localized(QStringLiteral("fillinForm.default.none")), QString());
    const QStringList options = nonEmptyOptions();
    for (const QString &option : options)
        m_defaultPicker->addItem(option, option);
    // A default whose option was edited or removed stays chosen, and is refused below.
    if (!m_popupDefault.isEmpty() && !options.contains(m_popupDefault))
        m_defaultPicker->addItem(m_popupDefault, m_popupDefault);
    m_defaultPicker->setCurrentIndex(qMax(0, m_defaultPicker->findData(m_popupDefault)));
}

bool FillInForm::canInsert() const
{
    if (!FillInBuilder::nameOrOptionIsRepresentable(m_name->text()))
        return false;
    switch (m_kind) {
    case FillInKind::text:
    case FillInKind::area:
        return !m_default->text().contains(u'%');
    case FillInKind::popup:
        for (const OptionRow &option : m_options) {
            if (!FillInBuilder::nameOrOptionIsRepresentable(option.field->text()))
                return false;
        }
        return m_popupDefault.isEmpty() || nonEmptyOptions().contains(m_popupDefault);
    case FillInKind::part:
        break;
    }
    return true;
}

QString FillInForm::placeholder() const
{
    switch (m_kind) {
    case FillInKind::text:
        return FillInBuilder::fillText(m_name->text(), m_default->text());
    case FillInKind::area:
        return FillInBuilder::fillArea(m_name->text(), m_default->text());
    case FillInKind::popup:
        return FillInBuilder::fillPopup(m_name->text(), nonEmptyOptions(), m_popupDefault);
    case FillInKind::part:
        break;
    }
    return FillInBuilder::fillPart(m_name->text(), m_include->isChecked(), m_content->toPlainText());
}

QStringList FillInForm::warnings() const
{
    QStringList shown;
    for (const QLabel *label : findChildren<QLabel *>()) {
        if (label->property("warning").toBool() && label->isVisibleTo(this))
            shown.append(label->text());
    }
    return shown;
}

void FillInForm::revalidate()
{
    m_nameWarning->setVisible(!FillInBuilder::nameOrOptionIsRepresentable(m_name->text()));
    if (m_defaultWarning)
        m_defaultWarning->setVisible(m_default->text().contains(u'%'));
    for (const OptionRow &option : std::as_const(m_options)) {
        option.warning->setVisible(!FillInBuilder::nameOrOptionIsRepresentable(option.field->text()));
        option.remove->setEnabled(m_options.size() >= 2);
    }
    if (m_defaultPicker) {
        reloadDefaultPicker();
        m_pickedWarning->setVisible(!m_popupDefault.isEmpty() && !nonEmptyOptions().contains(m_popupDefault));
    }
    if (m_insert)
        m_insert->setEnabled(canInsert());
}

void FillInForm::insert()
{
    if (!canInsert())
        return;
    const QString built = placeholder();
    m_onInsert(built);
    accept();
}
