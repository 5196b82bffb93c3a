// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one save path: a disk that fills up part way, a file that cannot be
// made or replaced, chains of links and links planted in a shared folder,
// a folder that cannot be synced, the temporary files a killed save left,
// and the message the user reads about it, in Japanese.

#include "FailureText.h"
#include "FullDisk.h"
#include "MessageBox.h"
#include "SaveFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace Qt::StringLiterals;
using kc::platform::SaveResult;
using kc::platform::SaveStep;
using kc::testing::FullDisk;

// Registers SaveStep with the meta-type system so that QTest data columns can hold it and QFETCH
// can read it back in the data-driven tests below.
Q_DECLARE_METATYPE(kc::platform::SaveStep)

namespace {

// Builds exactly `size` bytes of CSV-like rows such as "0,10000,500,10500\r\n" (19 bytes),
// numbering the rows upwards; a size of 0 gives an empty array.
QByteArray rows(qint64 size)
{
    QByteArray bytes;
    bytes.reserve(size);
    // The loop stops once the size is reached or passed, so the last row may overshoot by up to
    // one row's length; the truncate below cuts it back to `size`.
    for (int row = 0; bytes.size() < size; ++row)
        bytes += QByteArray::number(row) + ",10000,500,10500\r\n";
    bytes.truncate(size);
    return bytes;
}

// Reads a file whole. A file that cannot be opened yields the marker text instead of an empty
// array, so comparing it with expected bytes fails rather than quietly matching empty contents.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Writes setup files directly, bypassing the save code under test; true only if the open, the
// whole write and the flush all succeed.
bool writePlain(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Calls POSIX symlink with the target exactly as written, so a relative target is resolved against
// the link's own folder, as the chain tests need.
bool symlink(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// Checks one hop only: the name must still be a link, and its resolved target must equal the
// absolute path of `target`.
bool isLinkTo(const QString& link, const QString& target)
{
    return QFileInfo(link).isSymLink() && QFile::symLinkTarget(link) == QFileInfo(target).absoluteFilePath();
}

// Hidden and system entries are listed too, so a leftover dot-prefixed temporary file shows up in
// the comparisons; the names come sorted.
QStringList allEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Another user's id for files a test plants, where it may (as root).
constexpr uid_t otherUser = 65534;

// The clock of a file set back by `seconds`.
bool age(const QString& path, int seconds)
{
    // Both the access and the modification time are set to now minus `seconds`; 0 leaves the file
    // looking freshly touched. False if utime fails.
    const std::time_t then = std::time(nullptr) - seconds;
    const utimbuf times{then, then};
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

} // namespace

// Each slot pairs with a _data slot where one exists; QTest runs cleanup after every test
// function, so an injected write fault never reaches the next test.
class TestSaveFile : public QObject {
    Q_OBJECT

private slots:
    // An empty hook turns the injected write fault off.
    void cleanup() { kc::platform::SetWriteHook({}); }

    void fullDisk_data();
    void fullDisk();
    void cannotBegin_data();
    void cannotBegin();
    void keepsModeAndLinks();
    void followsTheWholeChain();
    void danglingLinkMakesItsFile();
    void loopOfLinksIsRefused();
    void linksInASharedFolder_data();
    void linksInASharedFolder();
    void folderSyncFailureIsTold();
    void leftoverTemporaryFiles();
    void message_data();
    void message();
    void systemErrors_data();
    void systemErrors();
};

void TestSaveFile::fullDisk_data()
{
    QTest::addColumn<bool>("tmpfs");     // a real small file system, else the fault injected below the save code
    QTest::addColumn<QByteArray>("old"); // the file that stands there first; none when empty
    QTest::addColumn<qint64>("size");    // bytes to save
    QTest::addColumn<qint64>("room");    // bytes the disk takes after the old file
    QTest::addColumn<bool>("saved");

    // A 20 KiB old file, whose rows differ from any saved bytes of another size, so a partly
    // overwritten file would not compare equal to it.
    const QByteArray old = rows(20 * 1024);
    // Every case runs twice: once on a real small tmpfs and once with the fault injected below the
    // save code.
    for (const bool tmpfs : {true, false}) {
        const char* where = tmpfs ? "tmpfs" : "injected";
        // With no old file and no room, the failed save must leave no file at all under the name.
        QTest::addRow("%s: 100 KiB, 16 KiB free, new name -> nothing left", where)
            << tmpfs << QByteArray() << qint64{100 * 1024} << qint64{16 * 1024} << false;
        QTest::addRow("%s: 100 KiB over 20 KiB, 16 KiB free -> old file whole", where)
            << tmpfs << old << qint64{100 * 1024} << qint64{16 * 1024} << false;
        QTest::addRow("%s: 100 KiB over 20 KiB, 0 bytes free -> old file whole", where)
            << tmpfs << old << qint64{100 * 1024} << qint64{0} << false;
        // One byte under the 16 KiB of room, so the save still fits and must succeed over the old
        // file.
        QTest::addRow("%s: 16 KiB less one over 20 KiB, 16 KiB free -> saved", where)
            << tmpfs << old << qint64{16 * 1024 - 1} << qint64{16 * 1024} << true;
    }
}

void TestSaveFile::fullDisk()
{
    QFETCH(bool, tmpfs);
    QFETCH(QByteArray, old);
    QFETCH(qint64, size);
    QFETCH(qint64, room);
    QFETCH(bool, saved);

    FullDisk disk(tmpfs);
    QVERIFY(disk.valid());
    const QString path = disk.filePath(u"積立の推移.csv"_s);
    if (!old.isEmpty())
        QVERIFY(writePlain(path, old));
    // The old file is written before the disk is filled, so `room` counts the space left after it,
    // as the column says.
    QVERIFY(disk.fill(room));

    const QByteArray bytes = rows(size);
    const SaveResult result = kc::platform::SaveFile(path, bytes);
    // The hook is cleared at once, so the reads in the checks below run without the injected
    // fault.
    kc::platform::SetWriteHook({});

    QCOMPARE(result.path, path);
    // hadOldFile must reflect whether a file stood at the path before the save, whether or not the
    // save worked.
    QCOMPARE(result.hadOldFile, !old.isEmpty());
    if (saved) {
        QVERIFY2(result.ok(), qPrintable(result.reason));
        QCOMPARE(contents(path), bytes);
    } else {
        // A disk that fills part way must be reported at the Write step with ENOSPC, not at a
        // later step.
        QCOMPARE(result.failed, SaveStep::Write);
        QCOMPARE(result.error, ENOSPC);
        QVERIFY(!result.reason.isEmpty());
        if (old.isEmpty())
            QVERIFY(!QFileInfo::exists(path));
        else
            QCOMPARE(contents(path), old);
    }
    // No temporary file stays behind, whatever happened.
    QCOMPARE(disk.entries(), old.isEmpty() && !saved ? QStringList() : QStringList{QFileInfo(path).fileName()});
}

// Every case must fail at the Open step. Names under "ro/" lie on a read-only tmpfs, or on a
// folder without write permission where no tmpfs can be mounted.
void TestSaveFile::cannotBegin_data()
{
    QTest::addColumn<QString>("name"); // in a fresh folder; "ro/" is a read-only file system
    QTest::addColumn<SaveStep>("step");
    QTest::addColumn<int>("error");

    QTest::newRow("missing folder") << u"missing/a.csv"_s << SaveStep::Open << ENOENT;
    QTest::newRow("a folder of that name") << u"folder"_s << SaveStep::Open << EISDIR;
    QTest::newRow("a file stands where the folder should") << u"file/a.csv"_s << SaveStep::Open << ENOTDIR;
    // An empty name stays empty (see below) and is expected to fail with ENOENT.
    QTest::newRow("no name") << QString() << SaveStep::Open << ENOENT;
    QTest::newRow("read-only file system, old file") << u"ro/old.csv"_s << SaveStep::Open << EROFS;
    QTest::newRow("read-only file system, new name") << u"ro/new.csv"_s << SaveStep::Open << EROFS;
}

void TestSaveFile::cannotBegin()
{
    QFETCH(QString, name);
    QFETCH(SaveStep, step);
    QFETCH(int, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder and the file are made in every case, so the "folder" and "file/a.csv" cases have
    // something to collide with.
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
    QVERIFY(writePlain(dir.filePath(u"file"_s), "x"));
    const bool readOnly = name.startsWith(u"ro/"_s);
    const QString ro = dir.filePath(u"ro"_s);
    bool mounted = false;
    // Undone however the test ends, so that the folder can be removed.
    const auto undo = qScopeGuard([&] {
        if (mounted)
            ::umount2(QFile::encodeName(ro).constData(), MNT_DETACH);
        else if (readOnly)
            QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (readOnly) {
        QVERIFY(QDir(dir.path()).mkdir(u"ro"_s));
        const QByteArray mountPoint = QFile::encodeName(ro);
        // The old file is written while the tmpfs is still writable, then the tmpfs is remounted
        // read-only, so an existing file stands on a file system that refuses writing.
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") == 0) {
            mounted = true;
            QVERIFY(writePlain(dir.filePath(u"ro/old.csv"_s), "old"));
            QCOMPARE(::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
        } else {
            // Without mount, a folder the user may not write stands for it.
            if (::geteuid() == 0)
                QSKIP("root without the right to mount: no place here refuses writing");
            qInfo("no tmpfs can be mounted here: a folder without write permission stands for it");
            QVERIFY(writePlain(dir.filePath(u"ro/old.csv"_s), "old"));
            QVERIFY(QFile::setPermissions(dir.filePath(u"ro/old.csv"_s), QFile::ReadOwner));
            QVERIFY(QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner));
            error = EACCES;
        }
    }
    // An empty name is passed as is rather than joined to the folder, which would name the folder
    // itself.
    const QString path = name.isEmpty() ? name : dir.filePath(name);

    const SaveResult result = kc::platform::SaveFile(path, "new");
    QCOMPARE(result.failed, step);
    QCOMPARE(result.error, error);
    QCOMPARE(result.path, path);
    // A refused save over an old file must leave its bytes untouched.
    if (name == u"ro/old.csv"_s)
        QCOMPARE(contents(path), QByteArray("old"));
    // The read-only place must gain no new name, neither the target nor a temporary file.
    if (readOnly)
        QCOMPARE(QDir(ro).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"old.csv"_s});
    // The top folder must hold only what the test made, so no temporary file escaped into it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({u"file"_s, u"folder"_s}) + (readOnly ? QStringList{u"ro"_s} : QStringList()));
}

// A file keeps its permissions, and a link stays a link to the file saved.
void TestSaveFile::keepsModeAndLinks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(u"plan.csv"_s);
    const QString link = dir.filePath(u"link.csv"_s);
    QVERIFY(writePlain(target, "old"));
    // Mode 0640 on the target, checked after the save to show the replacement keeps it.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QFile::link(target, link));

    // Saved through the link, so the file at its end must change while the link itself remains a
    // link.
    QVERIFY(kc::platform::SaveFile(link, "new").ok());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(target), QByteArray("new"));
    struct stat info { };
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file type bits.
    QCOMPARE(info.st_mode & 07777, mode_t{0640});

    // A new file gets the mode the umask gives, not the temporary file's 0600.
    const mode_t mask = ::umask(022);
    const QString fresh = dir.filePath(u"fresh.csv"_s);
    // The result is kept in a bool and checked only after the umask is restored, so a failing
    // check cannot leave the process with umask 022; 0666 with umask 022 gives the expected 0644.
    const bool saved = kc::platform::SaveFile(fresh, "x").ok();
    ::umask(mask);
    QVERIFY(saved);
    QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t{0644});
}

// a → b → plan.csv, the links' targets relative to their own folders: the
// file at the end is replaced, and both links stay links.
void TestSaveFile::followsTheWholeChain()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(u"one/two"_s));
    QVERIFY(QDir(dir.path()).mkpath(u"files"_s));
    const QString file = dir.filePath(u"files/plan.csv"_s);
    const QString b = dir.filePath(u"one/two/b.csv"_s);
    const QString a = dir.filePath(u"one/a.csv"_s);
    QVERIFY(writePlain(file, "old"));
    // b's target climbs two folders from one/two to reach files/plan.csv, and a's target is
    // relative to one, so the whole chain resolves only if each hop is read against its own link's
    // folder.
    QVERIFY(symlink(u"../../files/plan.csv"_s, b));
    QVERIFY(symlink(u"two/b.csv"_s, a));

    const SaveResult result = kc::platform::SaveFile(a, "new");
    QVERIFY2(result.ok(), qPrintable(result.reason));
    QVERIFY(result.hadOldFile);
    QCOMPARE(contents(file), QByteArray("new"));
    QVERIFY(isLinkTo(a, b));
    QVERIFY(isLinkTo(b, file));
    // Neither the links' folder nor the file's folder may keep a temporary file, and b must not
    // have been replaced by a regular file.
    QCOMPARE(allEntries(dir.filePath(u"one/two"_s)), QStringList{u"b.csv"_s});
    QCOMPARE(allEntries(dir.filePath(u"files"_s)), QStringList{u"plan.csv"_s});
}

// A chain that ends at a name with no file: the file is made there, as
// open(2) with O_CREAT makes it, and the links stay.
void TestSaveFile::danglingLinkMakesItsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"later.csv"_s);
    // b's target is relative and a's is absolute, so the chain mixes both kinds of target.
    QVERIFY(symlink(u"later.csv"_s, dir.filePath(u"b.csv"_s)));
    QVERIFY(symlink(dir.filePath(u"b.csv"_s), dir.filePath(u"a.csv"_s)));

    const SaveResult result = kc::platform::SaveFile(dir.filePath(u"a.csv"_s), "new");
    QVERIFY2(result.ok(), qPrintable(result.reason));
    // The chain ends at a missing name, so there was no old file even though both links existed.
    QVERIFY(!result.hadOldFile);
    QCOMPARE(contents(file), QByteArray("new"));
    QVERIFY(QFileInfo(dir.filePath(u"a.csv"_s)).isSymLink());
    QVERIFY(QFileInfo(dir.filePath(u"b.csv"_s)).isSymLink());
    QCOMPARE(allEntries(dir.path()), (QStringList{u"a.csv"_s, u"b.csv"_s, u"later.csv"_s}));
}

void TestSaveFile::loopOfLinksIsRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(symlink(u"b.csv"_s, dir.filePath(u"a.csv"_s)));
    QVERIFY(symlink(u"a.csv"_s, dir.filePath(u"b.csv"_s)));
    const SaveResult result = kc::platform::SaveFile(dir.filePath(u"a.csv"_s), "new");
    // a and b point at each other; the save must stop at the Link step with ELOOP and create
    // nothing.
    QCOMPARE(result.failed, SaveStep::Link);
    QCOMPARE(result.error, ELOOP);
    QCOMPARE(allEntries(dir.path()), (QStringList{u"a.csv"_s, u"b.csv"_s}));
    // The user's text gives the Japanese cause followed by the system's English words in brackets.
    const QString text = kc::forms::SaveFailureText(result);
    QVERIFY2(text.contains(u"シンボリックリンクが多すぎるか循環しています（Too many levels of symbolic links）"_s),
             qPrintable(text));
}

void TestSaveFile::linksInASharedFolder_data()
{
    QTest::addColumn<bool>("linkOfAnother");   // the link belongs to another user
    QTest::addColumn<bool>("folderOfAnother"); // the shared folder belongs to that user
    QTest::addColumn<bool>("dangling");        // the link names no file yet
    QTest::addColumn<bool>("followed");
    QTest::newRow("the user's own link") << false << false << false << true;
    QTest::newRow("another user's link to the user's file") << true << false << false << false;
    QTest::newRow("another user's link to no file yet") << true << false << true << false;
    // A link owned by the shared folder's owner is followed, the same exception that
    // fs.protected_symlinks makes.
    QTest::newRow("the folder owner's link") << true << true << false << true;
}

// A folder that everyone may write and only owners may delete from, as the
// system's temporary folder: another user's link there is not followed
// into the user's files, as fs.protected_symlinks would not follow it.
void TestSaveFile::linksInASharedFolder()
{
    QFETCH(bool, linkOfAnother);
    QFETCH(bool, folderOfAnother);
    QFETCH(bool, dangling);
    QFETCH(bool, followed);
    // Giving the folder or the link another owner needs chown, so these cases run only as root.
    if ((linkOfAnother || folderOfAnother) && ::geteuid() != 0)
        QSKIP("another user's link needs root to plant");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shared = dir.filePath(u"shared"_s);
    const QString home = dir.filePath(u"home"_s);
    QVERIFY(QDir(dir.path()).mkdir(u"shared"_s));
    QVERIFY(QDir(dir.path()).mkdir(u"home"_s));
    // 01777 makes the folder writable by everyone, with the sticky bit restricting deletion to
    // owners.
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    if (folderOfAnother)
        QCOMPARE(::chown(QFile::encodeName(shared).constData(), otherUser, otherUser), 0);
    const QString mine = QDir(home).filePath(u"plan.csv"_s);
    if (!dangling)
        QVERIFY(writePlain(mine, "mine"));
    const QString link = QDir(shared).filePath(u"plan.csv"_s);
    QVERIFY(symlink(mine, link));
    if (linkOfAnother)
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), otherUser, otherUser), 0);

    const SaveResult result = kc::platform::SaveFile(link, "new");
    QVERIFY(QFileInfo(link).isSymLink());
    if (followed) {
        QVERIFY2(result.ok(), qPrintable(result.reason));
        QCOMPARE(contents(mine), QByteArray("new"));
        // A followed link needs no further checks; the refused cases below must change nothing.
        return;
    }
    QCOMPARE(result.failed, SaveStep::Link);
    QCOMPARE(result.error, EACCES);
    // A refused dangling link must not make the file in home, and an existing one must keep its
    // bytes.
    QCOMPARE(allEntries(home), dangling ? QStringList() : QStringList{u"plan.csv"_s});
    if (!dangling)
        QCOMPARE(contents(mine), QByteArray("mine"));
    QCOMPARE(allEntries(shared), QStringList{u"plan.csv"_s});
    const QString text = kc::forms::SaveFailureText(result);
    QVERIFY2(text.contains(u"他のユーザーのシンボリックリンク"_s), qPrintable(text));
}

// The new name could not be made to reach the disk: the user is told, and
// told that the file is saved.
void TestSaveFile::folderSyncFailureIsTold()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"plan.csv"_s);
    QVERIFY(writePlain(path, "old"));
    // Every folder sync fails with EIO, after the file itself has already been replaced.
    kc::platform::SetFolderSyncHook([](int) {
        errno = EIO;
        return -1;
    });
    const SaveResult result = kc::platform::SaveFile(path, "new");
    kc::platform::SetFolderSyncHook({});
    QCOMPARE(result.failed, SaveStep::SyncFolder);
    QCOMPARE(result.error, EIO);
    QVERIFY(!result.ok());
    // written() stays true while ok() is false: the new bytes are in place, only the folder was
    // not synced.
    QVERIFY(result.written());
    QCOMPARE(contents(path), QByteArray("new"));
    const QString text = kc::forms::SaveFailureText(result);
    QVERIFY2(text.contains(u"に保存しましたが、保存先のフォルダーをディスクへ書き出せませんでした"_s),
             qPrintable(text));
    QVERIFY2(text.contains(u"（Input/output error）"_s), qPrintable(text));
    // The file was replaced, so the text must not claim the original is unchanged.
    QVERIFY2(!text.contains(u"元のファイルは変更していません"_s), qPrintable(text));

    // A file system that does not sync folders has nothing to tell.
    kc::platform::SetFolderSyncHook([](int) {
        errno = EINVAL;
        return -1;
    });
    // The result is kept and checked only after the hook is cleared, so a failure cannot leave the
    // hook installed.
    const bool quiet = kc::platform::SaveFile(path, "newer").ok();
    kc::platform::SetFolderSyncHook({});
    QVERIFY(quiet);
}

// A save killed part way leaves its hidden temporary file; the next save
// into the folder removes it, but only the program's own, the user's,
// untouched for a while and held by no save.
void TestSaveFile::leftoverTemporaryFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    // Each planted file holds a few bytes and has its clock set back by `seconds`.
    const auto make = [&](const QString& name, int seconds) {
        const QString path = QDir(folder).filePath(name);
        return writePlain(path, "part") && age(path, seconds);
    };
    // Ties the fixed names below to the program's own pattern: the pattern with its six X's
    // replaced must count as a temporary name.
    QVERIFY(kc::platform::IsTemporaryName(kc::platform::TemporaryNamePattern("plan.csv").replace("XXXXXX", "a1B2c3")));
    // Only this file and the other file's temporary file below are expected to be removed; every
    // other entry is in the kept list.
    QVERIFY(make(u".plan.csv.kobutacalc-a1B2c3"_s, 3600));    // left by a killed save
    QVERIFY(make(u".other.pdf.kobutacalc-Zz9Zz9"_s, 3600));   // another file's, same folder
    QVERIFY(make(u".plan.csv.kobutacalc-fresh1"_s, 0));       // a save that may still run
    QVERIFY(make(u".plan.csv.kobutacalc-held01"_s, 3600));    // a save that holds it
    QVERIFY(make(u".plan.csv.QSaveFile-a1B2c3"_s, 3600));     // not the program's name
    QVERIFY(make(u".plan.csv.kobutacalc-toolong7"_s, 3600));  // not mkstemp's six letters
    QVERIFY(QDir(folder).mkdir(u".dir.kobutacalc-a1B2c3"_s)); // not a file
    QVERIFY(make(u"plan.csv.kobutacalc-a1B2c3"_s, 3600));     // not hidden
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        QVERIFY(make(u".theirs.kobutacalc-a1B2c3"_s, 3600)); // another user's
        QCOMPARE(::chown(QFile::encodeName(QDir(folder).filePath(u".theirs.kobutacalc-a1B2c3"_s)).constData(),
                         otherUser, otherUser),
                 0);
    }
    // The file is opened and locked with flock before the save and closed only after it, so the
    // save finds it held and must leave it.
    const int held = ::open(QFile::encodeName(QDir(folder).filePath(u".plan.csv.kobutacalc-held01"_s)).constData(),
                            O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);

    const SaveResult result = kc::platform::SaveFile(QDir(folder).filePath(u"plan.csv"_s), "new");
    ::close(held);
    QVERIFY2(result.ok(), qPrintable(result.reason));
    QStringList kept{u".dir.kobutacalc-a1B2c3"_s,        u".plan.csv.QSaveFile-a1B2c3"_s,
                     u".plan.csv.kobutacalc-fresh1"_s,   u".plan.csv.kobutacalc-held01"_s,
                     u".plan.csv.kobutacalc-toolong7"_s, u"plan.csv"_s,
                     u"plan.csv.kobutacalc-a1B2c3"_s};
    if (asRoot)
        kept << u".theirs.kobutacalc-a1B2c3"_s;
    // Both lists are sorted the same way, so the order written in the kept list does not matter.
    kept.sort();
    QStringList entries = allEntries(folder);
    entries.sort();
    QCOMPARE(entries, kept);
}

void TestSaveFile::message_data()
{
    QTest::addColumn<SaveStep>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("hadOldFile");
    // Each listed word must appear in the message built for that step, error and old-file flag.
    QTest::addColumn<QStringList>("words");

    QTest::newRow("full disk over an old file")
        << SaveStep::Write << ENOSPC << true
        << QStringList{u"最後まで書き込めません"_s, u"ディスクの空き容量が足りません"_s, u"No space left on device"_s,
                       u"元のファイルは変更していません"_s};
    QTest::newRow("missing folder, new file")
        << SaveStep::Open << ENOENT << false
        << QStringList{u"ファイルを作れません"_s, u"フォルダーがありません"_s, u"ファイルは作られていません"_s};
    QTest::newRow("sync fails") << SaveStep::Sync << EIO << true
                                << QStringList{u"ディスクへ書き出せません"_s, u"Input/output error"_s};
    QTest::newRow("rename refused") << SaveStep::Replace << EBUSY << true
                                    << QStringList{u"置き換えられません"_s, u"Device or resource busy"_s};
    QTest::newRow("close fails") << SaveStep::Flush << EDQUOT << false << QStringList{u"閉じられません"_s, u"上限"_s};
    QTest::newRow("no permission") << SaveStep::Open << EACCES << true
                                   << QStringList{u"書き込みの権限がありません（Permission denied）"_s,
                                                  u"元のファイルは変更していません"_s};
    QTest::newRow("name too long") << SaveStep::Open << ENAMETOOLONG << false
                                   << QStringList{u"ファイル名が長すぎます（File name too long）"_s,
                                                  u"ファイルは作られていません"_s};
    QTest::newRow("links in a loop") << SaveStep::Link << ELOOP << false
                                     << QStringList{u"シンボリックリンクをたどれません"_s,
                                                    u"シンボリックリンクが多すぎるか循環しています（Too many levels of "
                                                    u"symbolic links）"_s};
    QTest::newRow("another user's link") << SaveStep::Link << EACCES << true
                                         << QStringList{u"他のユーザーのシンボリックリンクです"_s};
    QTest::newRow("folder not synced") << SaveStep::SyncFolder << EIO << true
                                       << QStringList{u"に保存しましたが"_s, u"失われるおそれがあります"_s};
}

void TestSaveFile::message()
{
    QFETCH(SaveStep, step);
    QFETCH(int, error);
    QFETCH(bool, hadOldFile);
    QFETCH(QStringList, words);

    // The result is built by hand, so no file is touched; the reason is the system's own text for
    // the error.
    SaveResult result;
    result.failed = step;
    result.error = error;
    result.reason = QString::fromLocal8Bit(std::strerror(error));
    result.path = u"/home/user/積立の推移.csv"_s;
    result.hadOldFile = hadOldFile;

    QStringList titles, texts;
    // The hook captures each title and text in place of showing a message box.
    kc::platform::SetMessageHook([&](const QString& title, const QString& text) {
        titles << title;
        texts << text;
    });
    kc::forms::ShowSaveError(nullptr, result);
    // A default SaveResult counts as a success and must add no message, so only one title is
    // captured.
    kc::forms::ShowSaveError(nullptr, SaveResult{}); // a save that worked says nothing
    kc::platform::SetMessageHook({});

    QCOMPARE(titles, QStringList{u"保存エラー"_s});
    // The path appears in the text inside Japanese corner brackets.
    QVERIFY(texts[0].contains(u"「/home/user/積立の推移.csv」"_s));
    for (const QString& word : words)
        QVERIFY2(texts[0].contains(word), qPrintable(texts[0]));
}

void TestSaveFile::systemErrors_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("reading");
    // The same error gets different words for reading and writing, as the EACCES and ENOENT pairs
    // show.
    QTest::addColumn<QString>("text");
    QTest::newRow("EACCES") << EACCES << false << u"書き込みの権限がありません（Permission denied）"_s;
    QTest::newRow("EPERM") << EPERM << false << u"書き込みの権限がありません（Operation not permitted）"_s;
    QTest::newRow("EACCES, reading") << EACCES << true << u"読み取りの権限がありません（Permission denied）"_s;
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << false << u"ファイル名が長すぎます（File name too long）"_s;
    QTest::newRow("ELOOP") << ELOOP << true
                           << u"シンボリックリンクが多すぎるか循環しています（Too many levels of symbolic links）"_s;
    QTest::newRow("ENOSPC") << ENOSPC << false << u"ディスクの空き容量が足りません（No space left on device）"_s;
    QTest::newRow("EROFS") << EROFS << false << u"読み取り専用の場所です（Read-only file system）"_s;
    QTest::newRow("ENOENT") << ENOENT << false << u"保存先のフォルダーがありません（No such file or directory）"_s;
    QTest::newRow("ENOENT, reading") << ENOENT << true << u"ファイルがありません（No such file or directory）"_s;
    QTest::newRow("EISDIR") << EISDIR << false << u"同じ名前のフォルダーがあります（Is a directory）"_s;
    // An error with no Japanese cause of its own keeps only the system's words, with no brackets.
    QTest::newRow("an error without a cause here keeps the system's words") << EPROTO << false << u"Protocol error"_s;
}

void TestSaveFile::systemErrors()
{
    QFETCH(int, error);
    QFETCH(bool, reading);
    QFETCH(QString, text);
    QCOMPARE(kc::forms::SystemErrorText(error, reading ? kc::forms::FileUse::Reading : kc::forms::FileUse::Writing),
             text);
}

QTEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"
