// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A folder on a disk that fills up: a small tmpfs of its own, filled to
// leave `room` bytes, where the test may mount one (as root); elsewhere a
// plain folder with the disk's write(2) replaced below the save code by one
// that takes `room` bytes and then reports ENOSPC. Either way the save code
// meets a short write and then a full disk.

#include "SaveFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace kc::testing {

class FullDisk {
public:
    // The tmpfs is this big; enough for a few small files.
    static constexpr qint64 Size = 256 * 1024;

    // With `tryMount` false, always the simulated disk.
    explicit FullDisk(bool tryMount = true) : base_(std::make_unique<QTemporaryDir>())
    {
        mounted_ = tryMount && base_->isValid() &&
            ::mount("tmpfs", QFile::encodeName(base_->path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    QByteArray("size=" + QByteArray::number(Size) + ",mode=0755").constData()) == 0;
        if (tryMount && !mounted_)
            qInfo("no tmpfs can be mounted here: a full disk is simulated below the save code");
    }

    ~FullDisk()
    {
        platform::SetWriteHook({});
        if (mounted_)
            ::umount2(QFile::encodeName(base_->path()).constData(), MNT_DETACH);
    }

    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool valid() const { return base_->isValid(); }
    bool mounted() const { return mounted_; }
    QString path() const { return base_->path(); }
    QString filePath(const QString& name) const { return base_->filePath(name); }

    // Leaves `room` bytes (whole pages on the tmpfs) for what is written
    // next; call once the files that should stand there are in place.
    bool fill(qint64 room)
    {
        if (!mounted_) {
            platform::SetWriteHook(platform::DiskWithRoom(room));
            return true;
        }
        struct statvfs fs { };
        if (::statvfs(QFile::encodeName(path()).constData(), &fs) != 0)
            return false;
        const qint64 free = static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
        if (free < room)
            return false;
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const qint64 size = free - room;
        return filler.write(QByteArray(size, 'x')) == size && filler.flush();
    }

    // The names in the folder but the filler: what a save left behind.
    QStringList entries() const
    {
        QStringList names = QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

private:
    std::unique_ptr<QTemporaryDir> base_;
    bool mounted_ = false;
};

} // namespace kc::testing
