#pragma once

#include "Platform/ClipboardSnapshot.h"

#include <QObject>
#include <QString>

#include <optional>

namespace Platform {

// The clipboard (the CLIPBOARD selection). Main thread only: the selection is served from the
// event loop, so the injector reaches this through blocking queued calls and the main thread never
// waits for the injector.
class ClipboardService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The plain text; nothing when the clipboard holds no text.
    virtual std::optional<QString> text() const = 0;

    virtual ClipboardSnapshot snapshot() const = 0;

    // Puts the text on the clipboard marked with passwordManagerHintFormat: it is there only to be
    // pasted and taken away again.
    virtual void writeTransientText(const QString &text) = 0;

    // Puts the snapshot's formats back as they were; an empty snapshot leaves the clipboard empty.
    virtual void restore(const ClipboardSnapshot &snapshot) = 0;

    // Goes up by one each time the clipboard's contents change, ours included.
    virtual quint64 changeCount() const = 0;

    // True while the clipboard holds what this program put there last.
    virtual bool ownsClipboard() const = 0;

    // True once another program has read the text of the last writeTransientText(), as a paste
    // does. X11 hands the text over only when the target asks for it, so taking it away before
    // then would paste the older contents. Reads by this program do not count.
    virtual bool transientTextFetched() const = 0;

    // The program behind `targetWindow` was sent a paste key while the selection held `text`, and
    // had not fetched it when restore() put the user's contents back: it may still read that key
    // later, and its next fetch of the selection gets `text` all the same (see OwedFetch), every
    // other program the user's contents. Any change of the selection's contents ends the debt.
    virtual void oweText(quint32 targetWindow, const QString &text) = 0;

    // The PRIMARY selection (the text selected last) behind the same interface, or null where
    // there is none. Terminals of the xterm family paste only from it.
    virtual ClipboardService *primarySelection() { return nullptr; }

Q_SIGNALS:
    void changed();
    // The program that owed a fetch (see oweText) made it and got its text.
    void owedTextFetched();
};

} // namespace Platform
