#pragma once

#include <QString>

#include <optional>

// Why the library could not be written, in the terms the user can act on: a full disk wants room,
// a read-only folder wants write access, anything else is said in the failure's own words.
struct SaveProblem {
    enum class Kind { diskFull, readOnly, other };

    Kind kind = Kind::other;
    QString message;   // the failed write's own one-line message

    // What stopped a write of the library file `fileURL` that failed with `message`; it looks at
    // the file's folder and its file system, so it runs where the write ran (the save queue).
    static SaveProblem of(const QString &fileURL, const QString &message);

    bool operator==(const SaveProblem &) const = default;
};
