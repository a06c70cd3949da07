#pragma once

#include "Platform/ClipboardService.h"

#include <QPointer>

class QClipboard;

namespace Platform {

// The CLIPBOARD selection through Qt, which serves it from the main event loop.
class QtClipboardService final : public ClipboardService {
    Q_OBJECT

public:
    // Needs a QGuiApplication.
    explicit QtClipboardService(QObject *parent = nullptr);

    std::optional<QString> text() const override;
    ClipboardSnapshot snapshot() const override;
    void writeTransientText(const QString &text) override;
    void restore(const ClipboardSnapshot &snapshot) override;
    quint64 changeCount() const override { return m_changeCount; }
    bool ownsClipboard() const override;
    bool transientTextFetched() const override;

private:
    class TransientText;

    QClipboard *m_clipboard = nullptr;
    quint64 m_changeCount = 0;
    // The data of the last writeTransientText(); Qt owns it and deletes it when it is replaced.
    QPointer<TransientText> m_transient;
};

} // namespace Platform
