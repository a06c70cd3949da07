#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The store's own messages to the user: load failures, save failures, and why a resolution,
// relocation, backup or restore did not go ahead. The core has no string tables of its own, so
// each message has a key of the application's string tables ("store.…") and its English text
// here; the application hands over the texts of the interface language, and every message made
// after that is in that language. Without them (tests, helper programs) messages are English.
//
// Texts are formats as in the string tables ("%@", "%1$@", "%2$d"; see StringFormat).
// Any thread: saves run on the store's own queue.
namespace StoreMessages {

// Every key, in a fixed order.
QStringList keys();

// The English text of `key`; empty for a key that is not the store's.
QString english(const QString &key);

// Replaces the texts in use by `texts` (key to text). A key missing from it uses its English
// text; an empty map goes back to English for all.
void setTexts(const QHash<QString, QString> &texts);

// The message `key` filled with `arguments`.
QString text(const QString &key, const QVariantList &arguments = {});

} // namespace StoreMessages
