#include "Platform/OwnEventLedger.h"

#include <gtest/gtest.h>

#include <thread>

using Platform::OwnEventLedger;

namespace {

TEST(OwnEventLedger, ClaimsOnlyTheOldestEntryInOrder)
{
    OwnEventLedger ledger;
    ledger.record(14, true, 10.0);
    ledger.record(14, false, 10.0);
    ledger.record(47, true, 10.1);

    // Someone else's key from the same device (an on-screen keyboard) is not ours and leaves the
    // ledger alone.
    EXPECT_FALSE(ledger.claim(30, true, 10.05));
    // The release before the press is out of order: not ours either.
    EXPECT_FALSE(ledger.claim(14, false, 10.05));
    EXPECT_TRUE(ledger.claim(14, true, 10.05));
    EXPECT_TRUE(ledger.claim(14, false, 10.05));
    EXPECT_FALSE(ledger.claim(14, false, 10.06));  // each entry is used once
    EXPECT_TRUE(ledger.claim(47, true, 10.2));
    EXPECT_TRUE(ledger.isEmpty());
    EXPECT_FALSE(ledger.claim(47, false, 10.2));
}

TEST(OwnEventLedger, EntriesThatNeverShowUpExpire)
{
    OwnEventLedger ledger;
    ledger.record(14, true, 10.0);   // the server never delivered this one
    ledger.record(47, true, 13.0);

    // Within its lifetime the lost entry still blocks the next one...
    EXPECT_FALSE(ledger.claim(47, true, 11.5));
    // ...and once the events are later than its lifetime, it is dropped.
    EXPECT_TRUE(ledger.claim(47, true, 13.01));
    EXPECT_TRUE(ledger.isEmpty());
}

TEST(OwnEventLedger, WithdrawnRequestsAreForgotten)
{
    OwnEventLedger ledger;
    ledger.record(14, true, 1.0);
    ledger.record(99, true, 1.0);
    ledger.withdrawNewest();
    EXPECT_TRUE(ledger.claim(14, true, 1.0));
    EXPECT_TRUE(ledger.isEmpty());
    ledger.withdrawNewest();  // harmless on an empty ledger
}

TEST(OwnEventLedger, RecordsFromAnotherThread)
{
    OwnEventLedger ledger;
    std::thread injector([&] {
        for (quint16 code = 0; code < 200; ++code)
            ledger.record(code, true, 5.0);
    });
    int claimed = 0;
    for (quint16 code = 0; code < 200;) {
        if (ledger.claim(code, true, 5.0)) {
            ++claimed;
            ++code;
        } else {
            std::this_thread::yield();
        }
    }
    injector.join();
    EXPECT_EQ(claimed, 200);
}

} // namespace
