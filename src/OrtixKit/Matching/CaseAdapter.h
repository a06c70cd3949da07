#pragma once

#include <QString>

// Makes an expansion follow the letter case in which its trigger was typed: a trigger typed in
// capitals gives the expansion in capitals, one typed with a leading capital capitalises the
// expansion's first letter. The snippet editor uses it for its examples too.
namespace CaseAdapter {

// `typed` is the trigger as the user typed it, `abbreviation` as the snippet stores it. Case
// mappings are the full Unicode ones, the same in every locale ("ß" upper-cases to "SS").
QString adapt(const QString &expansion, const QString &typed, const QString &abbreviation);

} // namespace CaseAdapter
