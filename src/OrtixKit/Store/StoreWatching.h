#pragma once

#include <QObject>

// A watcher of the library file's surroundings. It knows nothing of the library: it only reports
// that something may have changed, and the Store decides what the change means by comparing
// digests. Extra or repeated reports are harmless; a missed one is not.
class StoreWatching : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Begins watching; may be called again after stop().
    virtual void start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void changed();
    // The watch is in place (a watcher may set it up after start() returns), or has moved to
    // another folder (a missing folder came back, or went and the one above it is watched now).
    // A change made before it got there is not reported: whoever listens looks once for itself.
    void watching();
};
