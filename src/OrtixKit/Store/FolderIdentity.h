#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

// Which folder a path names now: its device and inode. A volume mounted on a folder, or taken
// off it, leaves the path as it was but puts another folder behind it; only these numbers tell
// that the folder a library lived in is not the one at its path any more.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    // None when nothing (or no folder) is at `path`.
    static std::optional<FolderIdentity> of(const QString &path);

    bool operator==(const FolderIdentity &) const = default;
};
