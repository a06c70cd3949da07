// The engine handles every key press of the session on the main thread, between the event source
// and the decision to expand or not: stamping the input clock, classifying the key, growing and
// trimming the 64-character buffer, taking the trigger index and matching its end. A key that
// takes long here delays every window of the program, so the cost per key must stay small and
// must not grow with the library.
#include "BenchMain.h"
#include "Expansion/ExpansionEngine.h"
#include "Keys/KeyStroke.h"
#include "Localization/LocalizationManager.h"
#include "Platform/Fake/FakeBackend.h"
#include "Store/Store.h"
#include "Text/Text.h"
#include "Expansion/TextInjector.h"
#include "Store/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

// Words the typed text puts after the prefix, and their beginnings (which match at once): the
// library must not hold them, or the benchmark would measure expansions being queued instead of
// keys being read.
const QSet<QString> typedTriggers{"mee", "meet", "meeti", "meetin", "meeting", "sig", "add", "addr"};

QString randomWord(QRandomGenerator &random, int minLength, int maxLength)
{
    QString word;
    do {
        word.clear();
        const int length = random.bounded(minLength, maxLength + 1);
        for (int i = 0; i < length; ++i)
            word.append(QChar(u'a' + random.bounded(26)));
    } while (typedTriggers.contains(word));
    return word;
}

// Abbreviations of 3 to 10 letters, a tenth of them case-sensitive, 100 snippets per group.
QList<SnippetGroup> library(int snippetCount)
{
    QRandomGenerator random(42);
    QList<SnippetGroup> groups;
    for (int i = 0; i < snippetCount; ++i) {
        if (i % 100 == 0) {
            SnippetGroup group;
            group.id = QUuid::createUuid();
            group.name = QStringLiteral("Group %1").arg(i / 100);
            groups.append(group);
        }
        Snippet snippet;
        snippet.id = QUuid::createUuid();
        snippet.abbreviation = randomWord(random, 3, 10);
        snippet.content = QStringLiteral("Expansion number %1 with some text.").arg(i);
        snippet.caseSensitive = i % 10 == 0;
        snippet.createdAt = snippet.modifiedAt = QDateTime::currentDateTimeUtc();
        groups.last().snippets.append(snippet);
    }
    return groups;
}

const QString prose = QStringLiteral(
    "Dear Anna, thank you for the note about the \\meeting on Thursday. I will bring the slides, "
    "the figures for the third quarter and the \\sig draft; let me know if the room changes. "
    "Kind regards, and see you soon at the office (second floor, near the kitchen) \\addr, ok?");

// The engine with everything it talks to: the store on a library of `snippetCount` triggers in a
// folder of its own, the fake platform, an injector that is never reached.
class Rig {
public:
    Rig(int snippetCount, bool immediate)
        : m_defaults(QStringLiteral("bench"), m_folder.path())
        , m_store(m_folder.filePath(QStringLiteral("store.json")), m_defaults)
        , m_loc(m_defaults)
        , m_injector(m_backend.keyPoster(), m_backend.clipboard(), m_backend.frontApplication(), m_backend.windowPing())
        , m_engine(m_store, m_loc, m_backend, m_injector,
                   [](const QString &, const QList<FillField> &, const LocalizationManager &, ExpansionEngine::FillInCompletion,
                      quint32) { return nullptr; })
    {
        AppSettings settings = m_store.settings();
        settings.expandImmediately = immediate;
        m_store.setSettings(settings);
        m_store.setGroups(library(snippetCount));
        m_backend.frontApplication().setFrontApplication({QStringLiteral("Gedit"), 4242, 0x1200001});
        m_engine.startIfPossible();
    }

    Platform::FakeInputEventSource &events() { return m_backend.eventSource(); }
    const ExpansionEngine &engine() const { return m_engine; }

private:
    QTemporaryDir m_folder;
    UserDefaults m_defaults;
    Store m_store;
    LocalizationManager m_loc;
    Platform::FakeBackend m_backend;
    TextInjector m_injector;
    ExpansionEngine m_engine;
};

// The key presses that type `text` on a US layout.
QList<Platform::KeyEvent> keyPresses(const QString &text)
{
    QList<Platform::KeyEvent> presses;
    double time = 1000;
    for (const QString &character : Text::graphemes(text)) {
        Platform::KeyEvent press;
        press.time = time += 0.08;
        press.serverTime = quint32(time * 1000);
        press.text = character;
        press.virtualKeyCode = KeyStroke::characterKeys().value(character.toLower(), character == u" " ? 49 : -1);
        if (character != character.toLower())
            press.modifiers = Platform::InputModifier::shift;
        presses.append(press);
    }
    return presses;
}

// Types `text` over and over; the buffer is full (64 characters) from the first lap on.
void typeKeys(benchmark::State &state, bool immediate, const QString &text)
{
    Rig rig(int(state.range(0)), immediate);
    const QList<Platform::KeyEvent> presses = keyPresses(text);
    for (const Platform::KeyEvent &press : presses)
        rig.events().pressKey(press);
    if (Text::length(rig.engine().buffer()) != ExpansionEngine::maxBuffer) {
        state.SkipWithError("the buffer is not full: something matched");
        return;
    }
    qsizetype i = 0;
    for (auto _ : state) {
        rig.events().pressKey(presses.at(i));
        i = (i + 1) % presses.size();
    }
    if (rig.engine().buffer().isEmpty())
        state.SkipWithError("a key matched a trigger");
    state.SetItemsProcessed(state.iterations());
}

void BM_TypedKeyProseImmediate(benchmark::State &state)
{
    typeKeys(state, true, prose);
}

void BM_TypedKeyProseTerminated(benchmark::State &state)
{
    typeKeys(state, false, prose);
}

// The dearest typing: every character is a non-word one, so each key looks up every length.
void BM_TypedKeyPunctuationTerminated(benchmark::State &state)
{
    typeKeys(state, false, QString(100, QLatin1Char('.')));
}

} // namespace

BENCHMARK(BM_TypedKeyProseImmediate)->Arg(0)->Arg(10'000);
BENCHMARK(BM_TypedKeyProseTerminated)->Arg(0)->Arg(10'000);
BENCHMARK(BM_TypedKeyPunctuationTerminated)->Arg(0)->Arg(10'000);

int main(int argc, char **argv)
{
    // The store, the defaults and the log write into a home of the benchmark's own.
    const Bench::Home home;
    if (!home.isValid())
        return 2;
    return Bench::run<QCoreApplication>(argc, argv);
}
