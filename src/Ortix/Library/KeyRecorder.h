#pragma once

#include "Placeholders/PlaceholderSyntax.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppearanceSettings;
class LocalizationManager;
class QLabel;
class QPushButton;
class QKeyEvent;

// The editor's inline capture of one key press with its modifiers. While it listens it holds the
// keyboard focus and takes every key press, so none reaches the text being edited. The first key
// accepted is shown and, half a second later, handed over as a key placeholder in the editor's
// display syntax; Escape alone, or Cancel, ends it handing over nothing. Removing the view ends
// it without a callback.
class KeyRecorder final : public QWidget
{
    Q_OBJECT

public:
    using DoneHandler = std::function<void(const std::optional<QString> &displayText)>;

    static constexpr int deliveryDelayMs = 500;

    KeyRecorder(const LocalizationManager &loc, const AppearanceSettings &appearance,
                PlaceholderSyntax::Language language, DoneHandler onDone, QWidget *parent = nullptr);

    void start();
    void stop();
    bool isListening() const { return m_listening; }
    QString captured() const { return m_captured; }

    // The storage token of a key press ("%key:⇧⌘x%"), or none for a key that yields no stroke.
    // The virtual key code comes from the X key code when the event has one, else from the key.
    static std::optional<QString> token(const QKeyEvent &event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void cancel();
    void refresh();

    const LocalizationManager &m_loc;
    const AppearanceSettings &m_appearance;
    PlaceholderSyntax::Language m_language;
    DoneHandler m_onDone;
    bool m_listening = false;
    QString m_captured;
    QLabel *m_symbol = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_cancel = nullptr;
};
