#include "Expansion/ExpansionEngine.h"
#include "Localization/LocalizationManager.h"
#include "Platform/BackendFactory.h"
#include "Store/Store.h"
#include "Expansion/TextInjector.h"
#include "Store/UserDefaults.h"
#include "X11TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The whole road of a typed trigger on a real X server, with the program's own pace: keys typed
// into another program (Tk) reach the engine through raw input, the injector erases the trigger
// with BackSpace and pastes through the clipboard, the program's own keys are not heard as typing,
// the user's clipboard comes back, and a Backspace undoes it all.
TEST(X11Expansion, ATriggerTypedInAnotherProgramIsReplacedAndUndone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The log goes to this test's folder, not the account's.
    qputenv("XDG_STATE_HOME", folder.path().toLocal8Bit());
    const UserDefaults defaults(QStringLiteral("x11-expansion"), folder.path());
    Store store(folder.filePath(QStringLiteral("store.json")), defaults);
    Snippet snippet;
    snippet.id = QUuid::createUuid();
    snippet.abbreviation = QStringLiteral("sig");
    snippet.content = QStringLiteral("Best regards");
    snippet.createdAt = snippet.modifiedAt = QDateTime::currentDateTimeUtc();
    SnippetGroup group;
    group.id = QUuid::createUuid();
    group.name = QStringLiteral("Group");
    group.snippets = {snippet};
    store.setGroups({group});
    LocalizationManager loc(defaults);

    const std::unique_ptr<Platform::Backend> backend = Platform::makeBackend();
    TextInjector injector(backend->keyPoster(), backend->clipboard(), backend->frontApplication(), backend->windowPing());
    ExpansionEngine engine(store, loc, *backend, injector,
                           [](const QString &, const QList<FillField> &, const LocalizationManager &, ExpansionEngine::FillInCompletion,
                      quint32) { return nullptr; });
    engine.startIfPossible();
    ASSERT_TRUE(engine.isRunning());

    const std::unique_ptr<X11Test::TkTarget> target = X11Test::TkTarget::start();
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->eval(QStringLiteral("clipboard clear; clipboard append {the user's copy}; set _ ok")));
    ASSERT_TRUE(X11Test::waitFor([&] { return backend->clipboard().text() == QStringLiteral("the user's copy"); }));
    ASSERT_TRUE(X11Test::waitFor([&] { return backend->frontApplication().frontApplication().isValid(); }));

    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "Hi \\sig"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return target->text() == QStringLiteral("Hi Best regards"); }, 10000))
        << target->text().toStdString();
    ASSERT_TRUE(X11Test::waitFor([&] { return store.expansionCount() == 1; }, 10000));
    EXPECT_EQ(target->eval(QStringLiteral("clipboard get")), QStringLiteral("the user's copy"));
    EXPECT_EQ(engine.buffer(), QString()) << "the program's own keys are not typing";
    ASSERT_TRUE(engine.pendingUndo().has_value());

    ASSERT_TRUE(X11Test::xdotool({"key", "BackSpace"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return target->text() == QStringLiteral("Hi \\sig"); }, 10000))
        << target->text().toStdString();
    X11Test::settle(600);
    EXPECT_EQ(target->eval(QStringLiteral("clipboard get")), QStringLiteral("the user's copy"));
    EXPECT_EQ(store.expansionCount(), 1);
    engine.stop();
}

} // namespace
