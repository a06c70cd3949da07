#include "CommandLine.h"
#include "KeyboardPrefixTable.h"
#include "LocalizationManager.h"
#include "LoginItem.h"
#include "SelfCheck.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int enableLoginItem(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    if (const std::optional<QString> error = LoginItem::enable(QCoreApplication::applicationFilePath())) {
        print(stderr, QStringLiteral("Could not enable launch at login: ") + *error + u'\n');
        return 1;
    }
    print(stdout, QStringLiteral("Ortix will now launch at login.\n"));
    return 0;
}

int selfCheck(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    SelfCheck::Inputs inputs;
    inputs.resourceBundle = LocalizationManager::resourceBundle();
    inputs.preferredLanguages = &LocalizationManager::systemPreferredLanguages;
    inputs.keyboardTablePath = QString::fromLatin1(KeyboardPrefixTable::resourcePath);
    // INTEGRATION(quick): read the layout with KeyboardReachReader::current() once the keyboard
    // layout reader lands; until then the summary says "keyboard=?".
    inputs.readKeyboard = [] { return std::optional<KeyboardReach>(); };
    const SelfCheck::Report report = SelfCheck::run(inputs);
    print(report.passed ? stdout : stderr, report.text);
    return report.exitStatus();
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // Both switches run without a display, so they are handled before any GUI object exists.
    switch (CommandLine::mode(arguments)) {
    case CommandLine::Mode::enableLoginItem:
        return enableLoginItem(argc, argv);
    case CommandLine::Mode::selfCheck:
        return selfCheck(argc, argv);
    case CommandLine::Mode::application:
        break;
    }

    print(stderr, QStringLiteral("Ortix: the application shell is not built yet.\n"));
    return 1;
}
