#pragma once

#include "Panels/PanelActivation.h"
#include "Panels/QuickAddView.h"

#include <QWidget>

// The quick-add panel's window: a frameless tool window that stays on top, holding the form, whose
// heading row has the close button and moves the panel. A refused Add beeps.
class QuickAddWindow : public QWidget
{
    Q_OBJECT

public:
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
    void fitToForm();

    const AppearanceSettings &m_appearance;
    PanelActivation m_activation;
    QuickAddView *m_form = nullptr;
};
