#pragma once

#include "Model/Snippet.h"

#include <QString>
#include <QUuid>

// One snippet found by the search or by a trigger check, with the group that holds it.
struct SearchHit {
    Snippet snippet;
    QUuid groupID;
    QString groupName;
    int score = 0;   // the search's score; 0 for the trigger checks

    QUuid id() const { return snippet.id; }

    bool operator==(const SearchHit &) const = default;
};
