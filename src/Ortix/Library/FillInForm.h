#pragma once

#include "Library/FillInKind.h"

#include <QDialog>

#include <functional>

class InkToggle;
class LocalizationManager;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The sheet in which the editor asks for the settings of one fill-in field: its name and the
// kind's own settings (a default value; the options and default of a pop-up; whether an optional
// part is in by default, and its content). Every edit re-checks the fields at once: a red line
// under a field that cannot be written in a placeholder, and Insert disabled. Insert hands the
// storage placeholder over and closes the sheet; Cancel and Escape close it handing nothing.
class FillInForm final : public QDialog
{
    Q_OBJECT

public:
    using InsertHandler = std::function<void(const QString &placeholder)>;

    static constexpr int minimumWidth = 380;

    FillInForm(FillInKind kind, const LocalizationManager &loc, InsertHandler onInsert, QWidget *parent = nullptr);

    FillInKind kind() const { return m_kind; }
    bool canInsert() const;
    // The storage placeholder the form would hand over now.
    QString placeholder() const;
    // The options typed so far, in order, leaving out the empty ones.
    QStringList nonEmptyOptions() const;

    // The controls, for the editor's tests and the gallery.
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *defaultField() const { return m_default; }
    QComboBox *defaultPicker() const { return m_defaultPicker; }
    QList<QLineEdit *> optionFields() const;
    QPushButton *addOptionButton() const { return m_addOption; }
    QList<QPushButton *> removeOptionButtons() const;
    InkToggle *includeToggle() const { return m_include; }
    QPlainTextEdit *contentField() const { return m_content; }
    QPushButton *insertButton() const { return m_insert; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The warnings shown now, in order.
    QStringList warnings() const;

private:
    struct OptionRow {
        QWidget *row = nullptr;
        QLineEdit *field = nullptr;
        QPushButton *remove = nullptr;
        QLabel *warning = nullptr;
    };

    QLabel *makeWarning(const QString &key);
    void addOptionRow();
    void removeOptionRow(QWidget *row);
    void reloadDefaultPicker();
    void revalidate();
    void insert();

    FillInKind m_kind;
    const LocalizationManager &m_loc;
    InsertHandler m_onInsert;

    QLineEdit *m_name = nullptr;
    QLabel *m_nameWarning = nullptr;
    QLineEdit *m_default = nullptr;
    QLabel *m_defaultWarning = nullptr;
    QVBoxLayout *m_optionsColumn = nullptr;
    QList<OptionRow> m_options;
    QPushButton *m_addOption = nullptr;
    QComboBox *m_defaultPicker = nullptr;
    QLabel *m_pickedWarning = nullptr;
    // The pop-up's default as chosen, kept when its option is edited or removed.
    QString m_popupDefault;
    InkToggle *m_include = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_insert = nullptr;
};
