// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The one way the program writes a file: the bytes go to a temporary file in
// the same folder, every byte counted, then synced to the disk, and only then
// does the new file take the old one's place; the folder is synced after.
// On any failure before the replacement the temporary file is removed and
// the old file is left exactly as it was. A link is followed as the system
// follows it, except where the system's own rule for shared folders would
// not follow it (fs.protected_symlinks).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace kc::platform {

// The step of a save that failed.
enum class SaveStep {
    None,       // nothing failed: the file is saved
    Open,       // the temporary file could not be made beside the target
    Write,      // not every byte could be written (a full disk, for one)
    Flush,      // the file could not be closed with all its bytes
    Sync,       // the bytes could not be made to reach the disk
    Link,       // a link on the way could not be followed: a loop, too many, or one that another user planted
    Replace,    // the new file could not take the old one's place
    SyncFolder, // the file is saved, but its folder could not be synced: a crash may still lose the new name
};

struct SaveResult {
    SaveStep failed = SaveStep::None;
    int error = 0;           // the system's error number (errno), 0 where none
    QString reason;          // the system's own words for it (strerror)
    QString path;            // the file that was to be saved
    bool hadOldFile = false; // a file stood at `path` before; it is untouched on failure

    bool ok() const { return failed == SaveStep::None; }
    // The file holds the new bytes (although, after SyncFolder, a crash may still lose them).
    bool written() const { return failed == SaveStep::None || failed == SaveStep::SyncFolder; }
};

// Writes `bytes` as the whole content of the file at `path`, replacing an
// existing file only once the new one is whole on the disk. A chain of
// links is followed to its end, which is replaced (or, for a link that
// names no file yet, made); the links stay links. A link in a folder that
// everyone may write and only owners may delete from (sticky, as the
// system's temporary folder) is not followed unless it is the user's or
// the folder owner's. Temporary files that a save killed part way left in
// the folder are removed.
SaveResult SaveFile(const QString& path, const QByteArray& bytes);

// The hidden temporary file's name for a save to `name` (the final name in
// its folder), with mkstemp's six Xs: recognisably the program's own.
QByteArray TemporaryNamePattern(const QByteArray& name);
// Whether `name` is one of those temporary files.
bool IsTemporaryName(const QByteArray& name);
// Temporary files older than this that no save holds are left-overs.
inline constexpr int LeftoverSeconds = 60;

// For tests: while a hook is set, it stands in for the system's write(2)
// below the save code, to make a disk fill up or fail where no small file
// system can be mounted. It returns what write(2) would (a count, or -1
// with errno set).
using WriteHook = std::function<std::int64_t(int fd, const char* data, std::int64_t size)>;
void SetWriteHook(WriteHook hook);

// For tests: a write hook that takes `room` more bytes and then reports a
// full disk (ENOSPC), as a disk with that much room left would.
WriteHook DiskWithRoom(std::int64_t room);

// For tests: while a hook is set, it stands in for the fsync(2) of the
// folder after the replacement (a folder's sync cannot be made to fail on
// a file system a test can mount). It returns 0, or -1 with errno set.
using FolderSyncHook = std::function<int(int fd)>;
void SetFolderSyncHook(FolderSyncHook hook);

} // namespace kc::platform
