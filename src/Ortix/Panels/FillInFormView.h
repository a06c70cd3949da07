#pragma once

#include "Placeholders/FillField.h"
#include "Placeholders/MacroParser.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class LocalizationManager;
class QScrollArea;
class QVBoxLayout;

// The fill-in form: one control per field in form order (a line for text, a box for area, a
// pop-up for a choice, a switch for an optional part), then Cancel and Insert. It starts with
// every field's default and keeps the values the user leaves, so an untouched field is submitted
// with its default exactly as the snippet wrote it.
//
// Return presses the focused button and submits from anywhere else but a multi-line box (where it
// starts a new line); Control+Return submits from there too. Escape cancels; Tab walks the
// controls in form order.
class FillInFormView : public QWidget
{
    Q_OBJECT

public:
    using Values = MacroParser::FillValues;
    using SubmitAction = std::function<void(const Values &values)>;
    using CancelAction = std::function<void()>;

    // The form never grows past this height; beyond it the fields scroll.
    static constexpr int maximumHeight = 480;
    static constexpr int minimumWidth = 420;

    FillInFormView(const QList<FillField> &fields, const LocalizationManager &loc,
                   SubmitAction onSubmit, CancelAction onCancel, QWidget *parent = nullptr);

    const QList<FillField> &fields() const { return m_fields; }

    // One entry per field: its default until the user changes it.
    const Values &values() const { return m_values; }

    // The field whose line or box holds the keyboard focus.
    std::optional<int> focusedField() const;

    // The first field, in form order, the user types into (text or area): the cursor starts
    // there. Popups and switches are left for the user to reach.
    static std::optional<int> firstTypableField(const QList<FillField> &fields);

    // The height the form asks for at its width, at most `maximumHeight`.
    int fittingHeight() const;

    // What Insert and Cancel do.
    void submit();
    void cancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeControl(const FillField &field, const LocalizationManager &loc);
    QWidget *captioned(const QString &caption, QWidget *control);

    QList<FillField> m_fields;
    SubmitAction m_onSubmit;
    CancelAction m_onCancel;
    Values m_values;
    // The line or box of each text and area field, by field id.
    QHash<int, QWidget *> m_typable;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_fieldList = nullptr;
    QWidget *m_buttonRow = nullptr;
    bool m_appeared = false;
};
