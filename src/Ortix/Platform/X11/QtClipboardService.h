#pragma once

#include "Platform/ClipboardService.h"

#include <QClipboard>
#include <QPointer>

#include <memory>
#include <optional>

namespace Platform {

class QtOwedFetchFilter;
class QtSelectionClearFilter;
class X11SelectionReader;

// The CLIPBOARD selection through Qt, which serves it from the main event loop, with the PRIMARY
// selection served the same way beside it.
class QtClipboardService final : public ClipboardService {
    Q_OBJECT

public:
    // Needs a QGuiApplication.
    explicit QtClipboardService(QObject *parent = nullptr);
    ~QtClipboardService() override;

    std::optional<QString> text() const override;
    ClipboardSnapshot snapshot() const override;
    void writeTransientText(const QString &text) override;
    void restore(const ClipboardSnapshot &snapshot) override;
    quint64 changeCount() const override { return m_changeCount; }
    bool ownsClipboard() const override;
    bool transientTextFetched() const override;
    void oweText(quint32 targetWindow, const QString &text) override;
    ClipboardService *primarySelection() override { return m_primary.get(); }

    // The snapshot as Qt's clipboard reads it, format by format. snapshot() reads another
    // program's clipboard straight from its owner instead, to the same result.
    ClipboardSnapshot snapshotThroughQt() const;

private:
    class TransientText;
    class RequestWatch;
    class RestoredData;

    QtClipboardService(QClipboard::Mode mode, QObject *parent);

    // Every format read from the owner at once; nothing without a connection of its own.
    std::optional<ClipboardSnapshot> snapshotFromOwner() const;

    QClipboard *m_clipboard = nullptr;
    const QClipboard::Mode m_mode;
    // Null for the PRIMARY selection itself, and where the platform has none.
    std::unique_ptr<QtClipboardService> m_primary;
    quint64 m_changeCount = 0;
    // The data of the last writeTransientText(); Qt owns it and deletes it when it is replaced.
    QPointer<TransientText> m_transient;
    // The answer that handed out the transient text has reached the server (see transientTextFetched).
    mutable bool m_answerSent = false;
    mutable std::unique_ptr<X11SelectionReader> m_reader;  // opened by the first snapshot
    std::shared_ptr<RequestWatch> m_requests;  // made by the first restore that needs it
    std::unique_ptr<QtOwedFetchFilter> m_owed;  // made by the first fetch owed
    std::unique_ptr<QtSelectionClearFilter> m_clearFilter;
};

} // namespace Platform
