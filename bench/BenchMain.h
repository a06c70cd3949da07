#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace Bench {

// HOME and the XDG folders in a temporary folder of the benchmark's own, for as long as it lives:
// the store, the defaults and the log never touch the user's.
class Home {
public:
    Home()
        : m_dir(QDir::tempPath() + QStringLiteral("/ortix-bench-home-XXXXXX"))
    {
        if (!m_dir.isValid())
            return;
        const QByteArray root = m_dir.path().toLocal8Bit();
        setenv("HOME", root.constData(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/.config").constData(), 1);
        setenv("XDG_DATA_HOME", (root + "/.local/share").constData(), 1);
        setenv("XDG_STATE_HOME", (root + "/.local/state").constData(), 1);
        unsetenv("ORTIX_STORE_DIR");
    }

    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// Widgets draw offscreen unless the caller chose a platform.
inline void drawOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the benchmarks the command line names under an application of type App.
template <typename App>
int run(int argc, char **argv)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
