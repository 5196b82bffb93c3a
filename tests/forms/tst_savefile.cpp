// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one save path: a disk that fills up part way, a file that cannot be
// made or replaced, and the message the user reads about it.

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

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using kc::platform::SaveResult;
using kc::platform::SaveStep;
using kc::testing::FullDisk;

Q_DECLARE_METATYPE(kc::platform::SaveStep)

namespace {

QByteArray rows(qint64 size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int row = 0; bytes.size() < size; ++row)
        bytes += QByteArray::number(row) + ",10000,500,10500\r\n";
    bytes.truncate(size);
    return bytes;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writePlain(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

class TestSaveFile : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { kc::platform::SetWriteHook({}); }

    void fullDisk_data();
    void fullDisk();
    void cannotBegin_data();
    void cannotBegin();
    void keepsModeAndLinks();
    void message_data();
    void message();
};

void TestSaveFile::fullDisk_data()
{
    QTest::addColumn<bool>("tmpfs");     // a real small file system, else the fault injected below the save code
    QTest::addColumn<QByteArray>("old"); // the file that stands there first; none when empty
    QTest::addColumn<qint64>("size");    // bytes to save
    QTest::addColumn<qint64>("room");    // bytes the disk takes after the old file
    QTest::addColumn<bool>("saved");

    const QByteArray old = rows(20 * 1024);
    for (const bool tmpfs : {true, false}) {
        const char* where = tmpfs ? "tmpfs" : "injected";
        QTest::addRow("%s: 100 KiB, 16 KiB free, new name -> nothing left", where)
            << tmpfs << QByteArray() << qint64{100 * 1024} << qint64{16 * 1024} << false;
        QTest::addRow("%s: 100 KiB over 20 KiB, 16 KiB free -> old file whole", where)
            << tmpfs << old << qint64{100 * 1024} << qint64{16 * 1024} << false;
        QTest::addRow("%s: 100 KiB over 20 KiB, 0 bytes free -> old file whole", where)
            << tmpfs << old << qint64{100 * 1024} << qint64{0} << false;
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
    QVERIFY(disk.fill(room));

    const QByteArray bytes = rows(size);
    const SaveResult result = kc::platform::SaveFile(path, bytes);
    kc::platform::SetWriteHook({});

    QCOMPARE(result.path, path);
    QCOMPARE(result.hadOldFile, !old.isEmpty());
    if (saved) {
        QVERIFY2(result.ok(), qPrintable(result.reason));
        QCOMPARE(contents(path), bytes);
    } else {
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

void TestSaveFile::cannotBegin_data()
{
    QTest::addColumn<QString>("name"); // in a fresh folder; "ro/" is a read-only file system
    QTest::addColumn<SaveStep>("step");
    QTest::addColumn<int>("error");

    QTest::newRow("missing folder") << u"missing/a.csv"_s << SaveStep::Open << ENOENT;
    QTest::newRow("a folder of that name") << u"folder"_s << SaveStep::Open << EISDIR;
    QTest::newRow("a file stands where the folder should") << u"file/a.csv"_s << SaveStep::Open << ENOTDIR;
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
    const QString path = name.isEmpty() ? name : dir.filePath(name);

    const SaveResult result = kc::platform::SaveFile(path, "new");
    QCOMPARE(result.failed, step);
    QCOMPARE(result.error, error);
    QCOMPARE(result.path, path);
    if (name == u"ro/old.csv"_s)
        QCOMPARE(contents(path), QByteArray("old"));
    if (readOnly)
        QCOMPARE(QDir(ro).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"old.csv"_s});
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
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QFile::link(target, link));

    QVERIFY(kc::platform::SaveFile(link, "new").ok());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(target), QByteArray("new"));
    struct stat info { };
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t{0640});

    // A new file gets the mode the umask gives, not the temporary file's 0600.
    const mode_t mask = ::umask(022);
    const QString fresh = dir.filePath(u"fresh.csv"_s);
    const bool saved = kc::platform::SaveFile(fresh, "x").ok();
    ::umask(mask);
    QVERIFY(saved);
    QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t{0644});
}

void TestSaveFile::message_data()
{
    QTest::addColumn<SaveStep>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("hadOldFile");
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
}

void TestSaveFile::message()
{
    QFETCH(SaveStep, step);
    QFETCH(int, error);
    QFETCH(bool, hadOldFile);
    QFETCH(QStringList, words);

    SaveResult result;
    result.failed = step;
    result.error = error;
    result.reason = QString::fromLocal8Bit(std::strerror(error));
    result.path = u"/home/user/積立の推移.csv"_s;
    result.hadOldFile = hadOldFile;

    QStringList titles, texts;
    kc::platform::SetMessageHook([&](const QString& title, const QString& text) {
        titles << title;
        texts << text;
    });
    kc::forms::ShowSaveError(nullptr, result);
    kc::forms::ShowSaveError(nullptr, SaveResult{}); // a save that worked says nothing
    kc::platform::SetMessageHook({});

    QCOMPARE(titles, QStringList{u"保存エラー"_s});
    QVERIFY(texts[0].contains(u"「/home/user/積立の推移.csv」"_s));
    for (const QString& word : words)
        QVERIFY2(texts[0].contains(word), qPrintable(texts[0]));
}

QTEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"
