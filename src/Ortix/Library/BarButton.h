#pragma once

#include <QAbstractButton>

class AppearanceSettings;

// One icon button of the manager window's top bar: the symbol at 14 px in a 30 x 26 frame, on
// the palette's field colour with a line outline while it shows its pressed look. Its help text is
// both its tooltip and its accessible name. Colours are read from the palette when it paints.
class BarButton final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr QSize frameSize{30, 26};
    static constexpr int symbolSize = 14;

    BarButton(const AppearanceSettings &appearance, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    QString symbol() const { return m_symbol; }
    void setHelp(const QString &help);
    // The pressed look, independent of the mouse: the state the button stands for.
    void setShownPressed(bool pressed);
    bool shownPressed() const { return m_shownPressed; }

    QSize sizeHint() const override { return frameSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const AppearanceSettings &m_appearance;
    QString m_symbol;
    bool m_shownPressed = false;
};
