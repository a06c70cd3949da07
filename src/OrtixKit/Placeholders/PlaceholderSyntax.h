#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The editor's display syntax for snippet content, which comes in Italian and English keywords:
// placeholders in curly braces ("{cursore}", "{field:Città=Roma}", "{super+invio}") instead of the
// storage language's percent forms. Placeholders without a display form (pop-ups, optional parts,
// percent date codes, date shifts) appear in their storage form and pass back unchanged.
namespace PlaceholderSyntax {

// Which keywords the display syntax uses; the raw values are "it" and "en".
enum class Language { it, en };

QString rawValue(Language language);

// Exactly "it" or "en"; anything else is no language.
std::optional<Language> languageFromRawValue(const QString &rawValue);

// Italian names of the named keys that have one, keyed by canonical key name ("return" -> "invio").
const QHash<QString, QString> &italianKeyNames();

// Canonical key name of each Italian name, also accepting "giu" and "paggiu" without the accent.
const QHash<QString, QString> &englishFromItalian();

// Storage text as the editor shows it in `language`.
//
// A placeholder is shown in display form only when that form converts back to the same
// placeholder; otherwise it is shown in its storage form, which passes back unchanged. Without this
// a text area whose default holds a line break, a field with a default but no name, or a date
// with an empty pattern would turn into plain text the first time the snippet is saved from the
// editor. A literal "{" that would otherwise read back as a placeholder (plain text "{tab}" or
// "{cursor}") is shown doubled, so toStorage(toDisplay(s)) gives back what s types.
QString toDisplay(const QString &storage, Language language);

// Display text in either language as storage text. Text that names no placeholder stays as typed;
// "{{" is the escape of a literal "{".
QString toStorage(const QString &display);

// A key text as shown to the user: the modifiers by their Linux names in the order ctrl, alt,
// shift, super, then the key's name (Italian where it has one and `language` is Italian), joined
// by "+" ("ctrl+shift+x", "super+invio"). A key text that names no key is returned unchanged.
// Typed keys may also spell the modifiers control, option, cmd, command or meta, or use the
// library's symbols.
QString displayKeyName(const QString &keyText, Language language);

// The storage form of what stands between one pair of braces, or nothing.
std::optional<QString> macro(const QString &placeholder);

// The storage placeholder of a field body "name=default", for "filltext" or "fillarea".
QString fill(const QString &keyword, const QString &body);

} // namespace PlaceholderSyntax
