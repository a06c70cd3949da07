#pragma once

class LocalizationManager;

// Keeps the library store's own messages (load and save failures, refusals of relocation,
// backup and restore) in the interface language: hands the store the texts of its keys from the
// table in use now, and again after every change of language. Messages made before a change keep
// the language they were made in.
namespace StoreMessageTranslations {

// Main thread; `localization` must outlive the process's store messages, or be followed until
// the end (the application's one manager is).
void follow(LocalizationManager &localization);

} // namespace StoreMessageTranslations
