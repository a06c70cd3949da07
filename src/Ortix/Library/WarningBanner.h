#pragma once

#include <QWidget>

class AppearanceSettings;
class QHBoxLayout;
class QLabel;
class QPushButton;

// A banner that needs the user: a warning symbol and a title in the palette's warning colour
// over a body in the text colour, on its field colour, a 2 px bar of the warning colour along the
// bottom edge, and one button or more. The owner sets the texts and what the button does.
class WarningBanner final : public QWidget
{
public:
    WarningBanner(const AppearanceSettings &appearance, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QLabel *body() const { return m_body; }
    QPushButton *button() const { return m_button; }
    // Another button after the first ones, in the same look.
    QPushButton *addButton();

    // Takes the colours of the palette and the look in force now.
    void restyle();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const AppearanceSettings &m_appearance;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
    QHBoxLayout *m_row = nullptr;
    QPushButton *m_button = nullptr;
};
