#pragma once

#include "Panels/FillInPanel.h"
#include "Panels/PanelActivation.h"

#include <QWidget>

class FillInFormView;
class QLabel;

// The fill-in panel's window: a frameless tool window that stays on top, with a title strip
// (title and close button) over the form. Every way it ends goes through finish(), which reports
// to the completion once and only once.
class FillInPanelWindow : public QWidget
{
    Q_OBJECT

public:
    // The title row over the form, so the panel is the form plus this.
    static constexpr int titleStripHeight = 36;
    static constexpr int panelWidth = 440;

    FillInPanelWindow(const QString &title, const QList<FillField> &fields, const LocalizationManager &loc,
                      FillInPanel::Completion completion, const PanelActivation &activation);
    // A panel destroyed before it finished reports nothing (from the event loop), so its caller
    // never waits forever.
    ~FillInPanelWindow() override;

    FillInFormView *form() const { return m_form; }

    // Shows the panel and takes the keyboard, once at once and once more after a short delay
    // (window managers may still be busy with the window that had the focus).
    void present();

Q_SIGNALS:
    // A key press nothing in the panel takes: the panel beeps.
    void keyRefused();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void finish(const std::optional<MacroParser::FillValues> &values);
    QWidget *makeTitleStrip(const QString &title, const QString &closeName);

    FillInPanel::Completion m_completion;
    PanelActivation m_activation;
    FillInFormView *m_form = nullptr;
    bool m_finished = false;
};
