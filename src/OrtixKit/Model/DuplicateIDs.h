#pragma once

#include "Model/SnippetGroup.h"

#include <QList>

// A library file edited by hand or merged from two may give one id to two snippets (or two
// groups). Every edit finds its record by id, so such twins would be edited and deleted as one.
namespace DuplicateIDs {

struct Renewed {
    qsizetype groups = 0;
    qsizetype snippets = 0;
    bool operator==(const Renewed &) const = default;
};

// Gives every group and every snippet whose id an earlier one holds already (in library order;
// snippet ids across all groups) an id of its own, and says how many were renewed. The new id is
// derived from the old one and its place among the twins, so reading the same file again gives
// the same ids.
Renewed renew(QList<SnippetGroup> &groups);

} // namespace DuplicateIDs
