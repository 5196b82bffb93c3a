// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The one way the program writes a file: the bytes go to a temporary file in
// the same folder, every byte counted, then synced to the disk, and only then
// does the new file take the old one's place. On any failure the temporary
// file is removed and the old file is left exactly as it was.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace kc::platform {

// The step of a save that failed.
enum class SaveStep {
    None,    // nothing failed: the file is saved
    Open,    // the temporary file could not be made beside the target
    Write,   // not every byte could be written (a full disk, for one)
    Flush,   // the file could not be closed with all its bytes
    Sync,    // the bytes could not be made to reach the disk
    Replace, // the new file could not take the old one's place
};

struct SaveResult {
    SaveStep failed = SaveStep::None;
    int error = 0;           // the system's error number (errno), 0 where none
    QString reason;          // the system's own words for it (strerror)
    QString path;            // the file that was to be saved
    bool hadOldFile = false; // a file stood at `path` before; it is untouched on failure

    bool ok() const { return failed == SaveStep::None; }
};

// Writes `bytes` as the whole content of the file at `path`, replacing an
// existing file only once the new one is whole on the disk. A link is
// followed: the file it names is replaced.
SaveResult SaveFile(const QString& path, const QByteArray& bytes);

// For tests: while a hook is set, it stands in for the system's write(2)
// below the save code, to make a disk fill up or fail where no small file
// system can be mounted. It returns what write(2) would (a count, or -1
// with errno set).
using WriteHook = std::function<std::int64_t(int fd, const char* data, std::int64_t size)>;
void SetWriteHook(WriteHook hook);

// For tests: a write hook that takes `room` more bytes and then reports a
// full disk (ENOSPC), as a disk with that much room left would.
WriteHook DiskWithRoom(std::int64_t room);

} // namespace kc::platform
