// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SaveFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kc::platform {

namespace {

WriteHook& writeHook()
{
    static WriteHook instance;
    return instance;
}

std::int64_t writeSome(int fd, const char* data, std::int64_t size)
{
    if (writeHook())
        return writeHook()(fd, data, size);
    return ::write(fd, data, static_cast<std::size_t>(size));
}

SaveResult failure(SaveResult result, SaveStep step, int error)
{
    result.failed = step;
    result.error = error;
    result.reason = QString::fromLocal8Bit(std::strerror(error));
    return result;
}

// The file a save replaces: a link's target, so that the link stays a link.
QString targetOf(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return path;
}

// The mode a new file gets from the umask, as open(2) would give it. Read
// from /proc rather than set and reset with umask(2), which would race with
// any other thread making a file meanwhile.
mode_t defaultMode()
{
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool read = false;
                const uint value = line.mid(6).trimmed().toUInt(&read, 8);
                if (read)
                    mask = static_cast<mode_t>(value);
                break;
            }
        }
    }
    return 0666 & ~mask;
}

// Syncs the folder so that the new name itself survives a crash.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Some file systems refuse fsync on a folder; the file's bytes are
    // already on the disk and in place, so this is best effort.
    ::fsync(fd);
    ::close(fd);
}

} // namespace

SaveResult SaveFile(const QString& path, const QByteArray& bytes)
{
    SaveResult result;
    result.path = path;
    if (path.isEmpty())
        return failure(result, SaveStep::Open, ENOENT);

    const QByteArray target = QFile::encodeName(targetOf(path));
    struct stat old { };
    result.hadOldFile = ::stat(target.constData(), &old) == 0;
    if (result.hadOldFile) {
        if (S_ISDIR(old.st_mode))
            return failure(result, SaveStep::Open, EISDIR);
        // A file the user may not write stays as it is, although its folder
        // would let the rename replace it.
        if (::access(target.constData(), W_OK) != 0)
            return failure(result, SaveStep::Open, errno);
    }

    const int slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray name = slash < 0 ? target : target.mid(slash + 1);
    // Hidden, in the same folder (a rename never crosses file systems), and
    // short enough for any name the folder accepts.
    QByteArray pattern = folder + "/." + name.left(200) + ".XXXXXX";
    std::string temporary(pattern.constData(), static_cast<std::size_t>(pattern.size()));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(result, SaveStep::Open, errno);

    // From here the temporary file is removed on every way out but success.
    bool closed = false;
    const auto giveUp = [&](SaveStep step, int error) {
        if (!closed)
            ::close(fd);
        ::unlink(temporary.c_str());
        return failure(result, step, error);
    };

    if (::fchmod(fd, result.hadOldFile ? (old.st_mode & 07777) : defaultMode()) != 0)
        return giveUp(SaveStep::Open, errno);

    const char* data = bytes.constData();
    std::int64_t left = bytes.size();
    while (left > 0) {
        const std::int64_t chunk = std::min<std::int64_t>(left, std::int64_t{1} << 20);
        const std::int64_t written = writeSome(fd, data, chunk);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return giveUp(SaveStep::Write, errno);
        }
        // A write that takes nothing makes no progress: the disk is full.
        if (written == 0)
            return giveUp(SaveStep::Write, ENOSPC);
        data += written;
        left -= written;
    }

    if (::fsync(fd) != 0)
        return giveUp(SaveStep::Sync, errno);
    closed = true;
    if (::close(fd) != 0)
        return giveUp(SaveStep::Flush, errno);

    if (::rename(temporary.c_str(), target.constData()) != 0)
        return giveUp(SaveStep::Replace, errno);
    syncFolder(folder);
    return result;
}

void SetWriteHook(WriteHook hook)
{
    writeHook() = std::move(hook);
}

WriteHook DiskWithRoom(std::int64_t room)
{
    auto left = std::make_shared<std::int64_t>(room);
    return [left](int fd, const char* data, std::int64_t size) -> std::int64_t {
        if (*left <= 0) {
            errno = ENOSPC;
            return -1;
        }
        const std::int64_t taken = std::min(size, *left);
        const std::int64_t written = ::write(fd, data, static_cast<std::size_t>(taken));
        if (written > 0)
            *left -= written;
        return written;
    };
}

} // namespace kc::platform
