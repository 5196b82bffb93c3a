// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SaveFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

FolderSyncHook& folderSyncHook()
{
    static FolderSyncHook instance;
    return instance;
}

// As the kernel counts links on one path (MAXSYMLINKS).
constexpr int maxLinks = 40;

const QByteArray temporaryInfix = ".kobutacalc-";

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// Where a save to `path` writes: the end of its chain of links, each link's
// target read from the link's own folder, as open(2) follows them. A name
// with nothing behind it (a new file, or a link that names no file yet) is
// where the file is made.
struct Resolved {
    QByteArray path;
    int error = 0; // ELOOP, or EACCES for a link the sticky folder's rule does not follow
};

Resolved resolveLinks(QByteArray path)
{
    const uid_t me = ::geteuid();
    for (int hops = 0;; ++hops) {
        struct stat link { };
        if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return {path, 0};
        if (hops == maxLinks)
            return {path, ELOOP};
        const QByteArray folder = folderOf(path);
        // fs.protected_symlinks: in a folder where everyone may make names
        // and only owners may remove them (the system's temporary folder),
        // another user's link could send the save anywhere the user may write.
        struct stat shared { };
        if (::stat(folder.constData(), &shared) == 0 && (shared.st_mode & S_ISVTX) && (shared.st_mode & S_IWOTH) &&
            link.st_uid != me && link.st_uid != shared.st_uid)
            return {path, EACCES};
        QByteArray target(PATH_MAX + 1, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), static_cast<std::size_t>(target.size()));
        if (length < 0)
            return {path, errno};
        if (length >= target.size())
            return {path, ENAMETOOLONG};
        target.truncate(length);
        path = target.startsWith('/') ? target : folder + '/' + target;
    }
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

// Removes the temporary files of saves that were killed part way: only the
// program's own names, regular files of this user, untouched for a while
// and held by no save (a save holds a lock on its file until it ends).
void removeLeftovers(const QByteArray& folder)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const uid_t me = ::geteuid();
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(QByteArray(entry->d_name)))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info { };
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == me &&
            now - info.st_mtime >= LeftoverSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Syncs the folder so that the new name itself survives a crash: 0, or the
// error. A file system that does not sync folders has nothing to report.
int syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int synced = folderSyncHook() ? folderSyncHook()(fd) : ::fsync(fd);
    const int error = synced == 0 ? 0 : errno;
    ::close(fd);
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP ? 0 : error;
}

} // namespace

QByteArray TemporaryNamePattern(const QByteArray& name)
{
    // Hidden, and short enough for any name the folder accepts.
    return '.' + name.left(200) + temporaryInfix + "XXXXXX";
}

bool IsTemporaryName(const QByteArray& name)
{
    constexpr qsizetype random = 6;
    if (!name.startsWith('.') || name.size() < 2 + temporaryInfix.size() + random)
        return false;
    if (name.mid(name.size() - random - temporaryInfix.size(), temporaryInfix.size()) != temporaryInfix)
        return false;
    const QByteArray tail = name.right(random);
    return std::all_of(tail.begin(), tail.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

SaveResult SaveFile(const QString& path, const QByteArray& bytes)
{
    SaveResult result;
    result.path = path;
    if (path.isEmpty())
        return failure(result, SaveStep::Open, ENOENT);

    const Resolved resolved = resolveLinks(QFile::encodeName(path));
    if (resolved.error != 0)
        return failure(result, SaveStep::Link, resolved.error);
    const QByteArray& target = resolved.path;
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

    // In the same folder: a rename never crosses file systems.
    const QByteArray folder = folderOf(target);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray name = slash < 0 ? target : target.mid(slash + 1);
    removeLeftovers(folder);
    const QByteArray pattern = folder + '/' + TemporaryNamePattern(name);
    std::string temporary(pattern.constData(), static_cast<std::size_t>(pattern.size()));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(result, SaveStep::Open, errno);
    // Held until the file is closed: another save's clean-up leaves it alone.
    ::flock(fd, LOCK_EX | LOCK_NB);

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
    if (const int error = syncFolder(folder); error != 0)
        return failure(result, SaveStep::SyncFolder, error);
    return result;
}

void SetFolderSyncHook(FolderSyncHook hook)
{
    folderSyncHook() = std::move(hook);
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
