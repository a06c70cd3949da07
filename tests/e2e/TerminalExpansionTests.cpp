#include "Expansion/ExpansionEngine.h"
#include "ExpansionRuntime.h"
#include "Panels/SelectionCopier.h"
#include "Platform/Backend.h"
#include "Platform/ClipboardService.h"
#include "Platform/FrontApplicationService.h"
#include "Platform/X11/QtPrimarySelectionService.h"
#include "SelectionKeeper.h"
#include "SnippetFixtures.h"
#include "Store/Store.h"
#include "WindowManagerSuite.h"
#include "X11TestSupport.h"
#include "X11Typist.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A trigger typed into terminal emulators as they come installed, each running a plain `cat` or
// an interactive bash without any start-up files: the line the program behind the terminal reads
// must be the expansion followed by the key typed next.
struct TerminalCase {
    const char *name;
    const char *program;      // the emulator
    const char *windowClass;  // its WM_CLASS class
    bool shell;               // bash rather than cat
};

class TerminalExpansion : public WindowManagerSuite<::testing::TestWithParam<TerminalCase>> {
protected:
    void TearDown() override
    {
        if (m_terminal.state() != QProcess::NotRunning) {
            m_terminal.kill();
            m_terminal.waitForFinished(3000);
        }
        m_runtime.reset();
    }

    // Snippets by abbreviation and content; "sig" alone by default.
    void startRuntime(const QList<std::pair<QString, QString>> &snippets = {{QStringLiteral("sig"), QStringLiteral("Sig-OK")}})
    {
        QList<Snippet> made;
        for (const auto &[abbreviation, content] : snippets) {
            Snippet snippet = Fixtures::snippet(abbreviation, {}, {}, content);
            snippet.createdAt = snippet.modifiedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
            made.append(snippet);
        }
        StoreData library;
        library.groups = {Fixtures::group(made)};
        library.version = StoreData::requiredVersion(library.groups);
        m_runtime = ExpansionRuntime::start(library);
        ASSERT_TRUE(m_runtime) << "the runtime did not start";
    }

    // Starts the emulator on `cat` writing its lines to a file, or on bash recording each line in
    // its history file, and waits until it is in front and the program in it reads.
    void startTerminal(const TerminalCase &terminal)
    {
        ASSERT_TRUE(m_files.isValid());
        const QString ready = m_files.filePath(QStringLiteral("ready"));
        QString command;
        if (terminal.shell) {
            // No rc, profile or inputrc of the machine: bash as it comes.
            command = QStringLiteral("exec env INPUTRC=/dev/null HISTFILE='%1' PS1='$ ' "
                                     "PROMPT_COMMAND='history -a; : > %2' bash --norc --noprofile -i")
                          .arg(linesFile(), ready);
        } else {
            command = QStringLiteral(": > '%1'; exec cat > '%2'").arg(ready, linesFile());
        }
        m_terminal.start(QString::fromLatin1(terminal.program),
                         {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), command});
        ASSERT_TRUE(m_terminal.waitForStarted()) << terminal.program << " did not start";
        const QString windowClass = QString::fromLatin1(terminal.windowClass);
        ASSERT_TRUE(X11Test::waitFor(
            [&] {
                return m_runtime->backend().frontApplication().frontApplication().windowClass == windowClass
                    && QFile::exists(ready);
            },
            generousWaitMs))
            << "the terminal never came to the front ready to read";
    }

    QString linesFile() const { return m_files.filePath(QStringLiteral("lines")); }

    QString lines() const
    {
        QFile file(linesFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Waits for the program in the terminal to have read `expected`, and tells what it read if not.
    ::testing::AssertionResult linesBecome(const QString &expected) const
    {
        QString seen;
        if (X11Test::waitFor(
                [&] {
                    seen = lines();
                    return seen == expected;
                },
                generousWaitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the program in the terminal read \"" << seen.toStdString() << '"';
    }

    // Types the trigger and waits until the expansion was counted, then types "x" and Return.
    void expandThenTypeX(const QString &trigger)
    {
        const int counted = m_runtime->store().expansionCount();
        ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", trigger}));
        ASSERT_TRUE(X11Test::waitFor([&] { return m_runtime->store().expansionCount() == counted + 1; }, generousWaitMs))
            << "expansions counted: " << m_runtime->store().expansionCount();
        ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "x"}));
        ASSERT_TRUE(X11Test::xdotool({"key", "Return"}));
    }

    std::unique_ptr<ExpansionRuntime> m_runtime;
    QTemporaryDir m_files;
    QProcess m_terminal;
};

TEST_P(TerminalExpansion, TheLineReadsTheExpansionFollowedByTheNextKey)
{
    const TerminalCase &terminal = GetParam();
    ASSERT_NO_FATAL_FAILURE(startRuntime());
    ASSERT_NO_FATAL_FAILURE(startTerminal(terminal));

    Platform::ClipboardService &clipboard = m_runtime->backend().clipboard();
    Platform::ClipboardService *primary = clipboard.primarySelection();
    ASSERT_TRUE(primary);
    const std::optional<QString> clipboardBefore = clipboard.text();
    const std::optional<QString> primaryBefore = primary->text();

    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "\\sig"}));
    // Counted only once the terminal fetched the pasted text.
    EXPECT_TRUE(X11Test::waitFor([&] { return m_runtime->store().expansionCount() == 1; }, generousWaitMs))
        << "expansions counted: " << m_runtime->store().expansionCount();
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "x"}));
    ASSERT_TRUE(X11Test::xdotool({"key", "Return"}));

    EXPECT_TRUE(linesBecome(QStringLiteral("Sig-OKx\n")));

    // The selection the paste went through is given back, and the other one was never touched.
    EXPECT_TRUE(X11Test::waitFor([&] { return primary->text() == primaryBefore; }, generousWaitMs))
        << "PRIMARY holds " << primary->text().value_or(QStringLiteral("nothing")).toStdString();
    EXPECT_EQ(clipboard.text(), clipboardBefore);
}

// The user copied in one program and selected in another before expanding: after a snippet of one
// text and after one of texts around a key, both selections hold what they held, byte for byte,
// whichever of them the paste went through.
TEST_P(TerminalExpansion, BothSelectionsComeBackAfterSingleAndMultiStepSnippets)
{
    const TerminalCase &terminal = GetParam();
    const QString copied = QString::fromUtf8("copied: Grüße – ✓ 1");
    const QString selected = QString::fromUtf8("selected: naïve ü ₂");
    const std::unique_ptr<X11Test::TkTarget> keeper = X11Test::TkTarget::start(QStringLiteral("keeper"));
    ASSERT_TRUE(keeper) << "wish did not start";
    ASSERT_TRUE(X11Test::keepSelections(*keeper, copied, selected));
    ASSERT_NO_FATAL_FAILURE(startRuntime({{QStringLiteral("sig"), QStringLiteral("Sig-OK")},
                                          {QStringLiteral("two"), QStringLiteral("one%key:return%two")}}));
    ASSERT_NO_FATAL_FAILURE(startTerminal(terminal));

    const struct {
        const char *trigger;
        const char *lines;
    } snippets[] = {{"\\sig", "Sig-OKx\n"}, {"\\two", "one\ntwox\n"}};
    QString lines;
    for (const auto &snippet : snippets) {
        SCOPED_TRACE(snippet.trigger);
        ASSERT_NO_FATAL_FAILURE(expandThenTypeX(QString::fromLatin1(snippet.trigger)));
        lines += QString::fromLatin1(snippet.lines);
        EXPECT_TRUE(linesBecome(lines));
        for (const auto &[selection, text] : {std::pair{"PRIMARY", selected}, std::pair{"CLIPBOARD", copied}}) {
            std::optional<QString> seen;
            EXPECT_TRUE(X11Test::waitFor(
                [&] {
                    seen = X11Test::selectionText(*keeper, QString::fromLatin1(selection));
                    return seen == text;
                },
                generousWaitMs))
                << selection << " holds " << seen.value_or(QStringLiteral("nothing (no owner)")).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AsInstalled, TerminalExpansion,
                         ::testing::Values(TerminalCase{"XtermCat", "xterm", "XTerm", false},
                                           TerminalCase{"XtermBash", "xterm", "XTerm", true},
                                           TerminalCase{"UrxvtCat", "urxvt", "URxvt", false},
                                           TerminalCase{"UrxvtBash", "urxvt", "URxvt", true}),
                         [](const ::testing::TestParamInfo<TerminalCase> &terminal) {
                             return std::string(terminal.param.name);
                         });

// Quick add's copy in a terminal running `cat`: a selection made with the mouse is what it gets,
// and with nothing selected it gets nothing, and no chord that reaches `cat` as ^C, which would
// end it.
using TerminalSelectionCopy = TerminalExpansion;

TEST_P(TerminalSelectionCopy, TakesTheSelectionAndNeverInterruptsTheProgram)
{
    const TerminalCase &terminal = GetParam();
    ASSERT_NO_FATAL_FAILURE(startRuntime());
    ASSERT_NO_FATAL_FAILURE(startTerminal(terminal));
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "picked words"}));
    ASSERT_TRUE(X11Test::xdotool({"key", "Return"}));
    ASSERT_TRUE(linesBecome(QStringLiteral("picked words\n")));

    Platform::QtPrimarySelectionService primary;
    Platform::Backend &backend = m_runtime->backend();
    SelectionCopier copier(primary, backend.clipboard(), backend.frontApplication(), backend.keyPoster());
    const auto copy = [&] {
        std::optional<SelectionCopier::Result> copied;
        copier.copySelection([&](const SelectionCopier::Result &result) { copied = result; });
        EXPECT_TRUE(X11Test::waitFor([&] { return copied.has_value(); }, generousWaitMs)) << "the copy never ended";
        return copied.value_or(SelectionCopier::Result{}).text;
    };

    // The echoed line's first word, double-clicked as a user selects it (right of urxvt's scroll bar).
    ASSERT_TRUE(X11Test::xdotool({"getactivewindow", "mousemove", "--window", "%1", "24", "8", "click", "--repeat",
                                  "2", "--delay", "80", "1"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return primary.text() == QStringLiteral("picked"); }, generousWaitMs))
        << "the terminal selected \"" << primary.text().value_or(QStringLiteral("nothing")).toStdString() << "\" for the word";
    EXPECT_EQ(copy(), QStringLiteral("picked"));

    // The selection taken away: nothing selected anywhere.
    QClipboard *selection = QGuiApplication::clipboard();
    selection->setText(QStringLiteral("gone"), QClipboard::Selection);
    selection->clear(QClipboard::Selection);
    ASSERT_TRUE(X11Test::waitFor([&] { return primary.text().value_or(QString()).isEmpty(); }, generousWaitMs));
    EXPECT_EQ(copy(), std::nullopt);

    // `cat` still reads: no ^C ended it.
    X11Test::settle(300);
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "after"}));
    ASSERT_TRUE(X11Test::xdotool({"key", "Return"}));
    EXPECT_TRUE(linesBecome(QStringLiteral("picked words\nafter\n")));
    EXPECT_EQ(m_terminal.state(), QProcess::Running) << "the terminal ended with its program";
}

INSTANTIATE_TEST_SUITE_P(AsInstalled, TerminalSelectionCopy,
                         ::testing::Values(TerminalCase{"XtermCat", "xterm", "XTerm", false},
                                           TerminalCase{"UrxvtCat", "urxvt", "URxvt", false}),
                         [](const ::testing::TestParamInfo<TerminalCase> &terminal) {
                             return std::string(terminal.param.name);
                         });

} // namespace

namespace {

// urxvt as installed asks "Pasting 2 control characters, continue? (y/n)" before a paste with a
// line break or a tab, and the keys the user types next would answer it. A snippet of several
// lines goes in without that question, and the keys typed right after the trigger follow it.
using UrxvtMultiLine = TerminalExpansion;

TEST_P(UrxvtMultiLine, AMultiLineSnippetGoesInWithoutAPromptAndTheNextKeysFollowIt)
{
    const TerminalCase &terminal = GetParam();
    // A Tab at the shell's prompt would complete a command name instead.
    const QString address = terminal.shell ? QStringLiteral("Ann Smith\nMain St 4\nRome")
                                           : QStringLiteral("Ann Smith\nMain St\t4\nRome");
    ASSERT_NO_FATAL_FAILURE(startRuntime({{QStringLiteral("addr"), address}}));
    ASSERT_NO_FATAL_FAILURE(startTerminal(terminal));

    // On a keyboard of its own, which the program holds while it types: "xyz" and Return come
    // as soon as the first line arrived, while the others still go in.
    const std::unique_ptr<X11Test::Typist> typist = X11Test::Typist::create();
    ASSERT_TRUE(typist) << "no keyboard of its own for the typist";
    ASSERT_TRUE(X11Test::waitFor(
        [&] { return typist->followCoreFocus(m_runtime->backend().frontApplication().frontApplication().windowId); },
        generousWaitMs))
        << "the terminal never got the keyboard";
    ASSERT_TRUE(typist->play(X11Test::Typist::strokes(QStringLiteral("\\addr"), 60, 50)));
    ASSERT_TRUE(X11Test::waitFor([&] { return lines().startsWith(QStringLiteral("Ann Smith\n")); }, generousWaitMs))
        << "the first line never reached the program: \"" << lines().toStdString() << '"';
    ASSERT_TRUE(typist->play(X11Test::Typist::strokes(QStringLiteral("xyz\n"), 60, 50)));

    EXPECT_TRUE(linesBecome(address + QStringLiteral("xyz\n")));
    EXPECT_TRUE(X11Test::waitFor([&] { return m_runtime->store().expansionCount() == 1; }, generousWaitMs));
}

INSTANTIATE_TEST_SUITE_P(AsInstalled, UrxvtMultiLine,
                         ::testing::Values(TerminalCase{"UrxvtCat", "urxvt", "URxvt", false},
                                           TerminalCase{"UrxvtBash", "urxvt", "URxvt", true}),
                         [](const ::testing::TestParamInfo<TerminalCase> &terminal) {
                             return std::string(terminal.param.name);
                         });

} // namespace
