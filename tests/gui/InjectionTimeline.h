#pragma once

#include "Matching/InputClock.h"
#include "Platform/Fake/FakeBackend.h"
#include "Expansion/TextInjector.h"
#include "Keys/VirtualKeyTable.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

// What an injection did, in order, read from the fake backend: "+bs" and "-bs" for a key going
// down and up, "paste:text" for a clipboard write of text to paste, "restore" for the clipboard
// put back, and "primary:text" and "restore primary" for the same on the PRIMARY selection. Keys
// are stamped by the poster on the injector thread, selection writes here on the main thread when
// they happen; the two merge by time.
class InjectionTimeline {
public:
    explicit InjectionTimeline(Platform::FakeBackend &backend)
        : m_backend(backend)
    {
        watch(backend.clipboard(), QString(), m_seenWrites);
        watch(*backend.clipboard().primarySelection(), QStringLiteral("primary"), m_seenPrimaryWrites);
    }

    static QString keyName(quint16 code)
    {
        static const QHash<quint16, QString> names{
            {51, QStringLiteral("bs")},     {9, QStringLiteral("v")},       {123, QStringLiteral("left")},
            {114, QStringLiteral("insert")},
            {48, QStringLiteral("tab")},    {36, QStringLiteral("return")}, {VirtualKeyTable::control, QStringLiteral("ctrl")},
            {VirtualKeyTable::option, QStringLiteral("alt")}, {VirtualKeyTable::shift, QStringLiteral("shift")},
            {VirtualKeyTable::command, QStringLiteral("super")},
        };
        return names.value(code, QString::number(code));
    }

    // Seconds on the monotonic clock, and the event.
    QList<std::pair<double, QString>> timedEvents() const
    {
        QList<std::pair<double, QString>> all = m_clipboardWrites;
        for (const Platform::FakeKeyPoster::PostedKey &key : m_backend.keyPoster().postedKeys())
            all.append({key.at, (key.down ? u'+' : u'-') + keyName(key.virtualKeyCode)});
        std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        return all;
    }

    QStringList events() const
    {
        QStringList result;
        for (const auto &entry : timedEvents())
            result.append(entry.second);
        return result;
    }

    void clear()
    {
        m_backend.keyPoster().clear();
        m_clipboardWrites.clear();
    }

    // A press of a key: down, then up.
    static QStringList tap(const QString &key, int times = 1)
    {
        QStringList result;
        for (int i = 0; i < times; ++i)
            result << u'+' + key << u'-' + key;
        return result;
    }

    enum class PasteChord { controlV, controlShiftV, shiftInsert };

    // The selection write and the chord that pastes it: Control-V, Control-Shift-V (terminals
    // that bind it) or Shift-Insert (the xterm family, from the PRIMARY selection).
    static QStringList paste(const QString &text, PasteChord chord = PasteChord::controlV)
    {
        switch (chord) {
        case PasteChord::controlShiftV:
            return {QStringLiteral("paste:") + text, "+ctrl", "+shift", "+v", "-v", "-shift", "-ctrl"};
        case PasteChord::shiftInsert:
            return {QStringLiteral("primary:") + text, "+shift", "+insert", "-insert", "-shift"};
        case PasteChord::controlV:
            break;
        }
        return {QStringLiteral("paste:") + text, "+ctrl", "+v", "-v", "-ctrl"};
    }

    // A paste whose text was written before the trigger was erased: the write, the BackSpaces
    // (`erased` of them), then the chord.
    static QStringList erasedAndPasted(int erased, const QString &text, PasteChord chord = PasteChord::controlV)
    {
        const QStringList pasted = paste(text, chord);
        return QStringList{pasted.first()} + tap(QStringLiteral("bs"), erased) + pasted.mid(1);
    }

private:
    void watch(Platform::FakeClipboardService &selection, const QString &name, qsizetype &seen)
    {
        QObject::connect(&selection, &Platform::ClipboardService::changed, &m_context, [this, &selection, name, &seen] {
            const QList<Platform::FakeClipboardService::Write> writes = selection.writes();
            for (qsizetype i = seen; i < writes.size(); ++i)
                m_clipboardWrites.append({InputClock::monotonicNow(), describe(writes.at(i), name)});
            seen = writes.size();
        });
    }

    static QString describe(const Platform::FakeClipboardService::Write &write, const QString &selection)
    {
        if (write.kind == Platform::FakeClipboardService::Write::Kind::restore)
            return selection.isEmpty() ? QStringLiteral("restore") : QStringLiteral("restore ") + selection;
        return (selection.isEmpty() ? QStringLiteral("paste") : selection) + u':'
            + QString::fromUtf8(write.contents.formats.value(0).data);
    }

    Platform::FakeBackend &m_backend;
    QObject m_context;
    qsizetype m_seenWrites = 0;
    qsizetype m_seenPrimaryWrites = 0;
    QList<std::pair<double, QString>> m_clipboardWrites;
};

// Waits, with the event loop running, until every injection queued so far has ended, finished or
// cancelled: an empty injection queued behind them posts nothing and reports when it runs. The
// loop serves each of the injector's visits to the main thread as it comes, where a test's
// polling wait would leave it for its next look.
inline bool waitForInjector(TextInjector &injector, int milliseconds = 10000)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    TextInjector::Request probe;
    probe.completion = [done] { *done = true; };
    injector.expand(probe);
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(milliseconds);
    while (!done->load() && limit.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done->load();
}
