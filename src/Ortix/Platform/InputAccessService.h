#pragma once

namespace Platform {

// Whether the session lets the program watch keys and post them: what the other platform calls the
// accessibility permission.
class InputAccessService {
public:
    enum class Availability {
        available,
        waylandSession,      // keys of other programs are out of reach by design
        noDisplay,           // no X display to connect to
        missingExtension,    // the X server lacks XInput 2.1, XTest or XKB
    };

    virtual ~InputAccessService() = default;

    virtual Availability availability() const = 0;
    bool isAvailable() const { return availability() == Availability::available; }

    // True when the answer cannot change while the program runs, so asking again is no use: a
    // watcher need not poll it. Polled by default.
    virtual bool isFixedWhileRunning() const { return false; }

    // Another program holds the keyboard (a screen locker, a password prompt): typed text is not
    // ours to watch and synthetic keys would go astray.
    virtual bool isKeyboardGrabbedElsewhere() const = 0;
};

} // namespace Platform
