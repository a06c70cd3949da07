#pragma once

#include "Platform/ClipboardService.h"
#include "Platform/OwedFetch.h"

#include <QList>

#include <memory>

namespace Platform {

// For tests: an in-memory clipboard that records every write.
class FakeClipboardService final : public ClipboardService {
    Q_OBJECT

public:
    struct Write {
        enum class Kind { transientText, restore };
        Kind kind = Kind::transientText;
        ClipboardSnapshot contents;

        bool operator==(const Write &) const = default;
    };

    explicit FakeClipboardService(QObject *parent = nullptr);
    ~FakeClipboardService() override;

    std::optional<QString> text() const override;
    ClipboardSnapshot snapshot() const override { return m_contents; }
    void writeTransientText(const QString &text) override;
    void restore(const ClipboardSnapshot &snapshot) override;
    quint64 changeCount() const override { return m_changeCount; }
    bool ownsClipboard() const override { return m_owned; }
    bool transientTextFetched() const override { return m_fetched; }
    void oweText(quint32 targetWindow, const QString &text) override;
    // A fake of its own, reached as the fake type to drive it.
    FakeClipboardService *primarySelection() override { return m_primary.get(); }

    // Another program copies something.
    void setForeignContents(const ClipboardSnapshot &contents);
    void setForeignText(const QString &text);

    // Whether a paste target reads each transient text as soon as it is written (the default), or
    // only when fetchTransientText() says so.
    void setTargetFetchesAtOnce(bool atOnce) { m_fetchesAtOnce = atOnce; }
    void fetchTransientText() { m_fetched = true; }

    // The resource id mask the fake's window ids follow, as a display server's commonly does.
    static constexpr quint32 resourceIdMask = 0x001fffff;
    // A program with the window `requestorWindow` pastes: what it gets.
    std::optional<QString> fetchTextAs(quint32 requestorWindow);

    QList<Write> writes() const { return m_writes; }

private:
    struct PrimaryTag {};
    FakeClipboardService(PrimaryTag, QObject *parent);

    void replace(const ClipboardSnapshot &contents, bool owned);

    ClipboardSnapshot m_contents;
    OwedFetch m_owed;
    QList<Write> m_writes;
    quint64 m_changeCount = 0;
    bool m_owned = false;
    bool m_fetchesAtOnce = true;
    bool m_fetched = false;
    std::unique_ptr<FakeClipboardService> m_primary;  // null for the PRIMARY selection itself
};

} // namespace Platform
