#include "Panels/QuickAddText.h"
#include "Panels/ServiceProvider.h"

#include "PrivateSessionBus.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ServiceProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "no dbus-daemon";
        ASSERT_TRUE(provider.install(bus.connect(QStringLiteral("service"))));
    }

    // Calls AddToOrtix as another program would, and waits for the answer.
    QDBusMessage call(const QString &text)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(ServiceProvider::serviceName, ServiceProvider::objectPath,
                                                              QStringLiteral("org.ortix.Ortix"), QStringLiteral("AddToOrtix"));
        message << text;
        QDBusPendingCall pending = client.asyncCall(message);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
        return pending.reply();
    }

    PrivateSessionBus bus;
    QStringList received;
    ServiceProvider provider{[this](const QString &text) { received.append(text); }};
    QDBusConnection client = bus.connect(QStringLiteral("client"));
};

TEST_F(ServiceProviderTest, TextOpensQuickAddAfterTheAnswer)
{
    const QDBusMessage reply = call(QStringLiteral("  Kind regards,\nAda  "));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 1000));
    EXPECT_EQ(received, QStringList{QStringLiteral("  Kind regards,\nAda  ")});
}

TEST_F(ServiceProviderTest, EmptyTextIsAnsweredWithAnErrorAndOpensNothing)
{
    const QDBusMessage reply = call(QString());
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorMessage(), QStringLiteral("No text was selected."));
    EXPECT_EQ(reply.errorName(), ServiceProvider::noTextError);
    QTest::qWait(50);
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(ServiceProviderTest, SecondProviderFindsTheNameTaken)
{
    ServiceProvider second([](const QString &) {});
    EXPECT_FALSE(second.install(bus.connect(QStringLiteral("second"))));
    EXPECT_EQ(call(QStringLiteral("x")).type(), QDBusMessage::ReplyMessage);
}

} // namespace

namespace {

TEST_F(ServiceProviderTest, TextBeyondTheCapIsAnsweredWithAnErrorAndOpensNothing)
{
    const QDBusMessage reply = call(QString(QuickAddText::maximumBytes + 1, u'x'));
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), ServiceProvider::tooLongError);
    EXPECT_EQ(reply.errorMessage(), QStringLiteral("The text is longer than 4 MB."));
    QTest::qWait(50);
    EXPECT_TRUE(received.isEmpty());
}

TEST(ServiceProviderBurstTest, ABurstOfCallsOpensTheFormOnceWithTheLastText)
{
    QStringList received;
    ServiceProvider provider([&received](const QString &text) { received.append(text); });
    for (int i = 0; i < 1000; ++i)
        provider.AddToOrtix(QStringLiteral("text %1").arg(i));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 1000));
    QTest::qWait(20);
    EXPECT_EQ(received, QStringList{QStringLiteral("text 999")});

    provider.AddToOrtix(QStringLiteral("later"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 1000));
    EXPECT_EQ(received.last(), QStringLiteral("later"));
}

} // namespace
