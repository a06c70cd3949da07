#pragma once

#include <QString>
#include <QStringList>

// Writes the storage placeholders of the snippet editor's fill-in field forms (text field, text
// area, pop-up, optional part), and tells those forms which inputs survive the writing.
//
// A name or option loses every ":" and "%", which would split or close the placeholder; a default
// loses every "%". The forms ask the two "IsRepresentable" functions first so that the user learns
// before saving that something would be dropped.
namespace FillInBuilder {

// "%filltext:name=" + name, then ":default=" + default when there is one, then "%".
QString fillText(const QString &name, const QString &defaultValue);

// The same with "%fillarea:name=".
QString fillArea(const QString &name, const QString &defaultValue);

// The options that are still non-empty after cleaning, in order; the default need not be one.
QString fillPopup(const QString &name, const QStringList &options, const QString &defaultValue);

// An optional part around `content`, which is kept unchanged.
QString fillPart(const QString &name, bool includeByDefault, const QString &content);

// True when `text` holds neither ":" nor "%".
bool nameOrOptionIsRepresentable(const QString &text);

// True when `text` holds no "%".
bool defaultValueIsRepresentable(const QString &text);

} // namespace FillInBuilder
