#pragma once

#include <QWidget>

class InkSwitch;
class QLabel;

// A labelled on/off setting: the label, a flexible space of at least 12, then the switch at the
// trailing edge, centred vertically with 10 between them. Only the switch takes clicks; a click
// on the label changes nothing.
class InkToggle final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY toggled USER true)
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit InkToggle(const QString &text = QString(), QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    bool isChecked() const;
    void setChecked(bool checked);

    QLabel *label() const { return m_label; }
    InkSwitch *switchButton() const { return m_switch; }

Q_SIGNALS:
    void toggled(bool checked);

private:
    QLabel *m_label;
    InkSwitch *m_switch;
};
