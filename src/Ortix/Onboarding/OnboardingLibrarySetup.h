#pragma once

#include <QString>

class LocalizationManager;
class Store;

// The three choices of onboarding's library step, each returning the message shown under the
// buttons: join the library in the sync client's folder, add the starter group of examples, or
// start empty. Main thread.
namespace OnboardingLibrarySetup {

// The contact form of the example group, the same in every language: a name, Tab, an e-mail
// address, Tab, a telephone number, Return.
inline constexpr char formText[] =
    "Anna Smith%key:tab%anna.smith@example.com%key:tab%+44 20 7946 0958%key:return%";

// Offered only while a sync client's folder exists, a library file waits in it, and the store
// does not use that file already.
bool canJoinSyncFolder(const Store &store);
// Moves the store onto the synced library ("settings.icloud.syncOn"), or says why it could not
// ("settings.sync.saveFailed" with the reason); the library then stays where it was.
QString joinSyncFolder(Store &store, const LocalizationManager &loc);

// A group named as the starter group in the current language is present already (added before, or
// brought along by a joined library), so the examples are not offered again.
bool hasStarterGroup(const Store &store, const LocalizationManager &loc);
// Appends the starter group and saves at once: "onboarding.library.examplesDone" with the number
// of examples, or "onboarding.library.saveFailed" when the save did not happen (the group stays
// in the library and goes out with the next successful save).
QString addExamples(Store &store, const LocalizationManager &loc);

// Makes one group when the library has none; says "onboarding.library.emptyDone" either way.
QString startEmpty(Store &store, const LocalizationManager &loc);

} // namespace OnboardingLibrarySetup
