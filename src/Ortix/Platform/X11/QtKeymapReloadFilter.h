#pragma once

#include <QAbstractNativeEventFilter>

#include <cstddef>

namespace Platform {

class X11Keyboard;

// Qt loads the core keyboard's keymap again at every XKB notice of a new one, two dozen round
// trips to the server on the main thread; and the server sends that notice whenever keys come from
// another keyboard than the last, twice for every expansion typed between the user's keys. The
// filter lets Qt have the notice only when the keymap the core keyboard holds after it is not the
// one Qt loaded last, as the program's own keyboard knows once it has read its side of the same
// notice. While it cannot tell (its side not read yet, the keyboard not named yet), Qt has it.
class QtKeymapReloadFilter final : public QAbstractNativeEventFilter {
public:
    // Watches Qt's connection for as long as it lives; `keyboard` must outlive it.
    explicit QtKeymapReloadFilter(X11Keyboard &keyboard);
    ~QtKeymapReloadFilter() override;

    QtKeymapReloadFilter(const QtKeymapReloadFilter &) = delete;
    QtKeymapReloadFilter &operator=(const QtKeymapReloadFilter &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    X11Keyboard &m_keyboard;
    int m_xkbFirstEvent = -1;       // on Qt's connection; -1 without XKB there
    // The digest of the keymap Qt holds; 0 when not known.
    std::size_t m_qtKeymap = 0;
};

} // namespace Platform
