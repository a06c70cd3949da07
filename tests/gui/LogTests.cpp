#include "Logging/Log.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// ctest runs every case in its own process, so the log's one-time location is this test's.
TEST(Log, LivesInTheStateHomeAndWritesThere)
{
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    EXPECT_EQ(Log::fileURL(), state.path() + QStringLiteral("/Ortix/Ortix.log"));

    Log::write(QStringLiteral("preferences copied from ortixlegacy.Ortix"));
    QByteArray bytes;
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QThread::msleep(10)) {
        QFile file(Log::fileURL());
        if (file.open(QIODevice::ReadOnly) && (bytes = file.readAll()).endsWith('\n'))
            break;
    }
    EXPECT_TRUE(bytes.endsWith("] preferences copied from ortixlegacy.Ortix\n")) << bytes.constData();
    EXPECT_TRUE(bytes.startsWith('['));
}

} // namespace
