#include "Logging/Log.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The log's place is fixed at its first use in the process, which may have been an earlier test of
// the suite: the state home is the one the process started with (the suite's own, see TestHome).
TEST(Log, LivesInTheStateHomeAndWritesThere)
{
    const QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    ASSERT_FALSE(state.isEmpty());
    EXPECT_EQ(Log::fileURL(), state + QStringLiteral("/Ortix/Ortix.log"));

    // Earlier tests of the suite may have written to the same log: wait for this line to land last.
    const QByteArray line = "] preferences copied from ortixlegacy.Ortix\n";
    Log::write(QStringLiteral("preferences copied from ortixlegacy.Ortix"));
    QByteArray bytes;
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QThread::msleep(10)) {
        QFile file(Log::fileURL());
        if (file.open(QIODevice::ReadOnly) && (bytes = file.readAll()).endsWith(line))
            break;
    }
    EXPECT_TRUE(bytes.endsWith(line)) << bytes.right(200).constData();
    EXPECT_TRUE(bytes.startsWith('['));
}

} // namespace
