#include "Store/ConflictCopies.h"

#include <gtest/gtest.h>

namespace {

TEST(ConflictCopiesNames, AreTheSyncClientsMarkedNamesOfTheLibraryFile)
{
    struct Case {
        const char *library;
        const char *candidate;
        bool expected;
    } cases[] = {
        {"store.json", "store.sync-conflict-20260314-082653-ABCDEF1.json", true},
        {"store.json", "store (conflicted copy 2026-03-14 082653).json", true},
        {"store.json", "store (Anna's conflicted copy 2026-03-14).json", true},
        {"Ortix-snippets.json", "Ortix-snippets (conflicted copy 2026-03-14 082653).json", true},
        {"Ortix-snippets.json", "Ortix-snippets.sync-conflict-20260314-082653-XYZ.json", true},
        {"store.json", "store.json", false},
        {"store.json", "store-unreadable-2026-03-14-082653.json", false},
        {"store.json", "Ortix-mine-2026-03-14-082653-123.json", false},
        {"store.json", "other (conflicted copy 2026-03-14).json", false},
        {"store.json", "store (conflicted copy 2026-03-14).txt", false},
        {"store.json", "store.sync-conflict-.json", false},
        {"store.json", "mystore.sync-conflict-20260314-082653-A.json", false},
        {"store.json", ".store.json.lock", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConflictCopies::isConflictCopy(QString::fromUtf8(c.library), QString::fromUtf8(c.candidate)),
                  c.expected)
            << c.library << " / " << c.candidate;
}

} // namespace
