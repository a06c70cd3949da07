#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeyboardLayoutService.h"

#include <QtGlobal>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// Sets an environment variable for one scope and puts back what was there.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Snapshot mode draws the Shortcuts tab without any X server: its keys must still have names
// rather than codes.
TEST(X11KeyboardLayoutService, NamesKeysFromTheDefaultKeymapWithoutAServer)
{
    const EnvironmentGuard display("DISPLAY", ":59999");
    const EnvironmentGuard model("XKB_DEFAULT_MODEL", "pc105");
    const EnvironmentGuard rules("XKB_DEFAULT_RULES", "evdev");
    {
        const EnvironmentGuard us("XKB_DEFAULT_LAYOUT", "us");
        X11Connection connection;
        ASSERT_FALSE(connection.isConnected());
        X11KeyboardLayoutService layout(connection);
        EXPECT_EQ(layout.keyName(44), QStringLiteral("/"));
        EXPECT_EQ(layout.keyName(1), QStringLiteral("s"));
        EXPECT_FALSE(layout.keyName(122));   // F1 shows no character
        EXPECT_FALSE(layout.layoutID());     // no server, no layout in use to report
    }
    {
        const EnvironmentGuard german("XKB_DEFAULT_LAYOUT", "de");
        X11Connection connection;
        X11KeyboardLayoutService layout(connection);
        EXPECT_EQ(layout.keyName(16), QStringLiteral("z"));
        EXPECT_EQ(layout.keyName(44), QStringLiteral("-"));
    }
}

} // namespace
