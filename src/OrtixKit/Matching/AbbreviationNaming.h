#pragma once

#include <QSet>
#include <QString>

// The abbreviation offered for a duplicated snippet.
namespace AbbreviationNaming {

// `base` followed by the first number from 2 up that makes a free abbreviation. The base is used
// whole: a trailing number is kept, not incremented. An empty base stays empty.
QString duplicate(const QString &base, const QSet<QString> &taken);

} // namespace AbbreviationNaming
