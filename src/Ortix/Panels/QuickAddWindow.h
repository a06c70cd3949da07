#pragma once

#include "Panels/PanelActivation.h"
#include "Panels/QuickAddView.h"

#include <QWidget>

// The quick-add panel's window: a frameless tool window that stays on top, a title strip (title
// and close button) over the form. A refused Add beeps.
class QuickAddWindow : public QWidget
{
    Q_OBJECT

public:
    // The strip takes the height a titled panel's bar takes, so the panel is the form plus this.
    static constexpr int titleStripHeight = 52;

    QuickAddWindow(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                   const QString &text, QuickAddView::AddedHandler onAdded, const PanelActivation &activation);

    QuickAddView *form() const { return m_form; }

    // A line over the content (see QuickAddView::setNotice); the window grows to hold it.
    void setNotice(const QString &text);

    // Shows the window centred on the screen under the pointer and takes the keyboard.
    void present();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeTitleStrip(const QString &title);
    void fitToForm();

    const AppearanceSettings &m_appearance;
    PanelActivation m_activation;
    QuickAddView *m_form = nullptr;
};
