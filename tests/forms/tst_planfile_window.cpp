// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Plan files from the input window: the menu ファイル after バージョン,
// saving and opening through its entries and keys, the plan kept after
// every calculation, the recent files, the command line, and files that are
// refused or cannot be written, which change nothing; a pipe or a folder
// in a plan file's place, refused without waiting; conditions that the
// panel and the file take alike, and a save that will not write older
// conditions in place of the ones typed; 前回の計画 that could not be kept.

#include "FormsFixture.h"

#include "GrowthConditions.h"
#include "PlanConditions.h"
#include "PlanFiles.h"
#include "Plans.h"
#include "frmGrowth.h"
#include "frmMain.h"
#include "frmResult.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kc::forms;
using namespace kc::planfile;
using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A small file system of its own, for a full disk and a read-only folder.
// Needs root (the tests run as root in CI); unmounted when it goes.
class SmallDisk {
public:
    explicit SmallDisk(const QString& options)
    {
        if (!dir_.isValid())
            return;
        const QByteArray where = QFile::encodeName(dir_.path());
        mounted_ = ::mount("tmpfs", where.constData(), "tmpfs", 0, options.toLatin1().constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    bool makeReadOnly()
    {
        const QByteArray where = QFile::encodeName(dir_.path());
        return ::mount("tmpfs", where.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace

class TestPlanFileWindow : public QObject {
    Q_OBJECT

private:
    FormsFixture fx;
    frmMain* main = nullptr;
    QTemporaryDir dir;
    QStringList dialogAnswers; // what the open and save dialogs answer, in turn
    QStringList dialogSuggestions;

    QString file(const QString& name) const { return dir.filePath(name); }

    QRadioButton* option(int mode) const
    {
        return mode == 1 ? main->Option1 : mode == 2 ? main->Option2 : main->Option3;
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (int mode = 1; mode <= 3; ++mode)
            for (QLineEdit* box : main->rowBoxes(mode))
                texts << box->text();
        return texts;
    }

    void typeRow(int mode, const QStringList& texts)
    {
        QTest::mouseClick(option(mode), Qt::LeftButton);
        const auto boxes = main->rowBoxes(mode);
        for (int i = 0; i < 4; ++i)
            FormsFixture::type(boxes[static_cast<std::size_t>(i)], texts[i]);
    }

    // The window as it starts, shown afresh.
    void reopenWindow()
    {
        main->close();
        FormsFixture::flushDeletes();
        kc::CalcData = kc::CalcDataType{};
        main = frmMain::Show();
        QVERIFY(QTest::qWaitForWindowActive(main));
    }

    void checkRowSelected(int mode)
    {
        QVERIFY(option(mode)->isChecked());
        QCOMPARE(kc::CalcData.Mode, mode);
        for (int row = 1; row <= 3; ++row)
            for (QLineEdit* box : main->rowBoxes(row))
                QCOMPARE(box->isEnabled(), row == mode);
    }

private slots:
    void initTestCase()
    {
        fx.setUpApplication();
        QVERIFY(dir.isValid());
        // The tests' own settings and data folders (ctest points XDG_* at the build tree).
        QVERIFY(!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"));
        QVERIFY(!qEnvironmentVariableIsEmpty("XDG_DATA_HOME"));
    }

    void init()
    {
        fx.begin();
        QSettings(QSettings::NativeFormat, QSettings::UserScope, u"kobutacalc"_s, u"kobutacalc"_s).clear();
        QFile::remove(LastPlanPath());
        ForgetLastPlanProblem();
        dialogAnswers.clear();
        dialogSuggestions.clear();
        frmMain::SetFileDialogHook([this](bool, const QString& suggested) {
            dialogSuggestions << suggested;
            return dialogAnswers.isEmpty() ? QString() : dialogAnswers.takeFirst();
        });
        main = frmMain::Show();
        QVERIFY(QTest::qWaitForWindowActive(main));
    }

    void cleanup()
    {
        frmMain::SetFileDialogHook({});
        fx.end();
    }

    // The system's entry keeps its place: ファイル comes after it, and F10
    // still selects バージョン first.
    void fileMenuFollowsVersion()
    {
        QCOMPARE(main->menuBar()->actions(), (QList<QAction*>{main->mnuVer, main->mnuFile->menuAction()}));
        QCOMPARE(main->mnuFile->title(), u"ファイル"_s);
        QCOMPARE(main->mnuFile->actions().mid(0, 4),
                 (QList<QAction*>{main->mnuOpen, main->mnuSave, main->mnuSaveAs, main->mnuLastPlan}));
        QCOMPARE(main->mnuOpen->text(), u"開く…"_s);
        QCOMPARE(main->mnuSave->text(), u"上書き保存"_s);
        QCOMPARE(main->mnuSaveAs->text(), u"名前を付けて保存…"_s);
        QCOMPARE(main->mnuLastPlan->text(), u"前回の計画"_s);
        QCOMPARE(main->mnuOpen->shortcut(), QKeySequence(u"Ctrl+O"_s));
        QCOMPARE(main->mnuSave->shortcut(), QKeySequence(u"Ctrl+S"_s));
        QVERIFY(!main->mnuLastPlan->isEnabled()); // nothing calculated yet
        QVERIFY(main->mnuRecent.isEmpty());
        QTest::keyClick(main, Qt::Key_F10);
        QCOMPARE(main->menuBar()->activeAction(), main->mnuVer);
        QTest::keyClick(main->menuBar(), Qt::Key_Escape);
    }

    // The list keeps the newest few, each once.
    void recentListIsShort()
    {
        for (int i = 0; i < MaxRecentPlans + 2; ++i)
            RememberRecentPlan(file(u"p%1.kobuta"_s.arg(i)));
        RememberRecentPlan(file(u"p3.kobuta"_s));
        const QStringList list = RecentPlans();
        QCOMPARE(list.size(), MaxRecentPlans);
        QCOMPARE(list.first(), file(u"p3.kobuta"_s));
        QCOMPARE(list.count(file(u"p3.kobuta"_s)), 1);
        QCOMPARE(list.last(), file(u"p2.kobuta"_s));
    }

    void savedPlanOpensAsItWas_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("row 1, half-width") << 1 << QStringList{u"1"_s, u"30000"_s, u"5"_s, u"40"_s};
        QTest::newRow("row 2, full-width digits")
            << 2 << QStringList{u"３"_s, u"２０"_s, u"１０００００００"_s, u"１"_s};
        QTest::newRow("row 3, blanks and a text that is no number")
            << 3 << QStringList{u" 1 "_s, u"１万"_s, u""_s, u"5000000"_s};
    }

    // Saved through 名前を付けて保存…, opened in a fresh window through 開く…:
    // every box and the question come back as they were.
    void savedPlanOpensAsItWas()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, texts);
        typeRow(mode, texts);
        FormsFixture::type(main->txtSave1, u"１２３"_s.repeated(mode)); // a box of another row too
        if (mode != 1)
            QTest::mouseClick(option(mode), Qt::LeftButton);
        const QStringList saved = boxTexts();

        dialogAnswers << file(u"plan-%1"_s.arg(mode)); // typed without the suffix
        main->mnuSaveAs->trigger();
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.value(0).text));
        const QString path = file(u"plan-%1.kobuta"_s.arg(mode));
        QVERIFY(QFile::exists(path));
        QCOMPARE(main->PlanPath(), path);

        reopenWindow();
        QCOMPARE(main->txtMonth2->text(), u"１"_s);
        dialogAnswers << path;
        main->mnuOpen->trigger();
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.value(0).text));
        QCOMPARE(boxTexts(), saved);
        checkRowSelected(mode);
        QCOMPARE(kc::CalcData.Choice, mode);
        QCOMPARE(main->PlanPath(), path);
    }

    // Ctrl+S writes over the file it came from, Ctrl+O asks for one.
    void keysSaveAndOpen()
    {
        typeRow(1, {u"1"_s, u"10000"_s, u"5"_s, u"10"_s});
        const QString path = file(u"keys.kobuta"_s);
        dialogAnswers << path;
        QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier); // no file yet: asks for a name
        QCOMPARE(dialogSuggestions.size(), 1);
        QVERIFY(QFile::exists(path));

        FormsFixture::type(main->txtYear1, u"20"_s);
        QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier); // over the same file, no question
        QCOMPARE(dialogSuggestions.size(), 1);
        QVERIFY(ReadPlanFile(path).Document);
        QCOMPARE(ReadPlanFile(path).Document->Input.Boxes[3], u"20"_s);

        FormsFixture::type(main->txtYear1, u"30"_s);
        dialogAnswers << path;
        QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(dialogSuggestions.size(), 2);
        QCOMPARE(main->txtYear1->text(), u"20"_s);
    }

    void cancelledDialogChangesNothing()
    {
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        FormsFixture::type(main->txtSave1, u"500"_s);
        main->mnuOpen->trigger();
        main->mnuSaveAs->trigger();
        QCOMPARE(main->txtSave1->text(), u"500"_s);
        QVERIFY(main->PlanPath().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
        QVERIFY(fx.messages.isEmpty());
    }

    void refusedFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("words");
        PlanDocument plan;
        plan.Input.Mode = 3;
        const QByteArray valid = WritePlan(plan);
        QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n") << u"計画ファイルの形式ではないか"_s;
        QTest::newRow("cut short") << valid.left(valid.size() - 10) << u"途中で切れています"_s;
        QByteArray newer = valid;
        newer.replace("\"format\": 5", "\"format\": 6");
        QTest::newRow("newer") << newer << u"新しいバージョン"_s;
        QByteArray risk = valid;
        risk.replace("\"risk\": \"\"", "\"risk\": \"高い\"");
        QTest::newRow("risk not a number") << risk << u"項目「conditions.risk」（リスク）が数値として読めません"_s;
        QByteArray degrees = valid;
        degrees.replace("\"degrees\": \"\"", "\"degrees\": \"40\"");
        QTest::newRow("ν 40") << degrees << u"項目「conditions.riskModel.degrees」（自由度）"_s;
        QByteArray market = valid;
        market.replace("\"kind\": \"normal\"", "\"kind\": \"cauchy\"");
        QTest::newRow("a market of another kind") << market << u"項目「conditions.riskModel.kind」（リスクの型）"_s;
        QByteArray box = valid;
        box.replace("\"txtSave1\": \"\"", "\"txtSave1\": 5");
        QTest::newRow("a box of the wrong type") << box << u"項目「input.boxes.txtSave1」（積立額（円））"_s;
    }

    void refusedFileChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, words);
        const QString path = file(u"bad.kobuta"_s);
        QVERIFY(write(path, bytes));
        typeRow(2, {u"1"_s, u"2"_s, u"3"_s, u"4"_s});
        const QStringList before = boxTexts();

        dialogAnswers << path;
        main->mnuOpen->trigger();
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages[0].title, u"計画ファイルを開けません"_s);
        QVERIFY2(fx.messages[0].text.contains(QDir::toNativeSeparators(path)), qPrintable(fx.messages[0].text));
        QVERIFY2(fx.messages[0].text.contains(words), qPrintable(fx.messages[0].text));
        QCOMPARE(boxTexts(), before);
        checkRowSelected(2);
        QVERIFY(main->PlanPath().isEmpty());
        QVERIFY(RecentPlans().isEmpty());
        QCOMPARE(contents(path), bytes); // and the file is left as it was
    }

    void missingFileIsTold()
    {
        dialogAnswers << file(u"nowhere.kobuta"_s);
        main->mnuOpen->trigger();
        QCOMPARE(fx.messages.size(), 1);
        QVERIFY(fx.messages[0].text.contains(u"ファイルを開けません"_s));
    }

    // A folder that refuses the file keeps the plan already there, whole,
    // and leaves no temporary file; the user is told where and why.
    void readOnlyFolderKeepsTheOldFile()
    {
        SmallDisk disk(u"size=64k"_s);
        QString folder = disk.path();
        QTemporaryDir fallback;
        if (!disk.mounted()) {
            // Without a file system of its own: a folder without write
            // permission, which stops everyone but root.
            if (::geteuid() == 0)
                QSKIP("cannot mount a small file system here, and root writes into any folder");
            folder = fallback.path();
        }
        const QString path = QDir(folder).filePath(u"old.kobuta"_s);
        PlanDocument old;
        old.Input.Boxes[1] = u"old"_s;
        const QByteArray oldBytes = WritePlan(old);
        QVERIFY(write(path, oldBytes));
        if (disk.mounted())
            QVERIFY(disk.makeReadOnly());
        else
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

        typeRow(1, {u"1"_s, u"new"_s, u"5"_s, u"10"_s});
        dialogAnswers << path;
        main->mnuSaveAs->trigger();
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages[0].title, u"保存エラー"_s);
        QVERIFY2(fx.messages[0].text.contains(path), qPrintable(fx.messages[0].text));
        QCOMPARE(contents(path), oldBytes);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"old.kobuta"_s});
        QVERIFY(main->PlanPath().isEmpty());
        if (!disk.mounted())
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A disk that fills up while the plan is written: the old file stays whole.
    void fullDiskKeepsTheOldFile()
    {
        SmallDisk disk(u"size=64k"_s);
        if (!disk.mounted())
            QSKIP("mounting a small file system needs root; the read-only folder test covers the refusal");
        const QString path = QDir(disk.path()).filePath(u"plan.kobuta"_s);
        const QByteArray oldBytes = WritePlan(PlanDocument{});
        QVERIFY(write(path, oldBytes));
        // Leave about 8 KiB free.
        QVERIFY(write(QDir(disk.path()).filePath(u"filler"_s), QByteArray(64 * 1024 - 8 * 1024 - 4096, 'x')));

        // A plan far larger than the space left: long texts in the boxes.
        typeRow(1, {u"1"_s, u"5"_s, u"5"_s, u"10"_s});
        main->txtSave3->setText(QString(30000, u'９'));
        dialogAnswers << path;
        main->mnuSaveAs->trigger();
        QCOMPARE(fx.messages.size(), 1);
        QVERIFY2(fx.messages[0].text.contains(u"書き込めませんでした"_s), qPrintable(fx.messages[0].text));
        QCOMPARE(contents(path), oldBytes);
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{u"filler"_s, u"plan.kobuta"_s}));
    }

    // Every successful calculation keeps its plan; 前回の計画 opens it.
    void calculationKeepsTheLastPlan()
    {
        typeRow(2, {u"５"_s, u"10"_s, u"1000000"_s, u"1"_s});
        QTest::mouseClick(main->cmdCalc, Qt::LeftButton);
        QVERIFY(frmResult::Current());
        QVERIFY(fx.messages.isEmpty());
        QVERIFY(QFile::exists(LastPlanPath()));
        QVERIFY(main->mnuLastPlan->isEnabled());
        const QStringList calculated = boxTexts();

        // A failed calculation keeps nothing new.
        FormsFixture::type(main->txtSpread2, u"x"_s);
        QTest::mouseClick(main->cmdCalc, Qt::LeftButton);
        QCOMPARE(fx.messages.size(), 1);
        fx.messages.clear();

        reopenWindow();
        QVERIFY(main->mnuLastPlan->isEnabled());
        main->mnuLastPlan->trigger();
        QVERIFY(fx.messages.isEmpty());
        QCOMPARE(boxTexts(), calculated);
        checkRowSelected(2);
        // The last plan is the program's own file: 上書き保存 asks for a name.
        QVERIFY(main->PlanPath().isEmpty());
        QVERIFY(RecentPlans().isEmpty());
    }

    void lastPlanThatCannotBeKeptIsTold_data()
    {
        QTest::addColumn<bool>("readOnly"); // a read-only disk with an older plan, else a file for the folder
        QTest::addColumn<QString>("cause");
        QTest::newRow("a file where the folder should be")
            << false << u"フォルダーのはずの名前がファイルです（Not a directory）"_s;
        QTest::newRow("a read-only folder holding an older plan")
            << true << u"読み取り専用の場所です（Read-only file system）"_s;
    }

    // Where the last plan cannot be kept, the calculation goes on as ever;
    // the user is told once why, and 前回の計画 never opens an older plan.
    void lastPlanThatCannotBeKeptIsTold()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, cause);
        const QString folder = QFileInfo(LastPlanPath()).absolutePath();
        QDir(folder).removeRecursively();
        bool mounted = false;
        const auto undo = qScopeGuard([&] {
            if (mounted)
                ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
            QFile::remove(folder);
            ForgetLastPlanProblem();
        });
        if (readOnly) {
            QVERIFY(QDir().mkpath(folder));
            mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0;
            if (!mounted)
                QSKIP("a read-only folder needs a file system of its own, which needs root to mount");
            PlanDocument older;
            older.Input.Boxes[1] = u"older"_s;
            QVERIFY(write(LastPlanPath(), WritePlan(older)));
            QCOMPARE(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr),
                     0);
        } else {
            QVERIFY(write(folder, "a file where the folder should be"));
        }

        // Logged once at the default level, as well as told.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"the last plan could not be kept"_s));
        typeRow(1, {u"1"_s, u"10000"_s, u"5"_s, u"10"_s});
        QTest::mouseClick(main->cmdCalc, Qt::LeftButton);
        QVERIFY(frmResult::Current());
        QCOMPARE(frmResult::Current()->txtRemoney->text(), u"1552823"_s);
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages[0].title, u"前回の計画"_s);
        QVERIFY2(fx.messages[0].text.contains(u"残せませんでした"_s), qPrintable(fx.messages[0].text));
        QVERIFY2(fx.messages[0].text.contains(cause), qPrintable(fx.messages[0].text));
        QVERIFY2(fx.messages[0].text.contains(QDir::toNativeSeparators(folder)), qPrintable(fx.messages[0].text));

        // Once: the next calculation fails for the same reason without a word.
        FormsFixture::type(main->txtYear1, u"20"_s);
        QTest::mouseClick(main->cmdCalc, Qt::LeftButton);
        QCOMPARE(fx.messages.size(), 1);

        // 前回の計画 says why, and opens nothing older.
        const QStringList typed = boxTexts();
        QVERIFY(main->mnuLastPlan->isEnabled());
        main->mnuLastPlan->trigger();
        QCOMPARE(fx.messages.size(), 2);
        QCOMPARE(fx.messages[1].title, u"前回の計画"_s);
        QVERIFY2(fx.messages[1].text.contains(u"残せませんでした"_s), qPrintable(fx.messages[1].text));
        QVERIFY2(fx.messages[1].text.contains(cause), qPrintable(fx.messages[1].text));
        QVERIFY2(!fx.messages[1].text.contains(u"まだありません"_s), qPrintable(fx.messages[1].text));
        QCOMPARE(boxTexts(), typed);

        // So does a new window of the same run.
        reopenWindow();
        QVERIFY(main->mnuLastPlan->isEnabled());
        main->mnuLastPlan->trigger();
        QCOMPARE(fx.messages.size(), 3);
        QVERIFY(fx.messages[2].text.contains(cause));
        QCOMPARE(main->txtSave1->text(), QString());

        // Once the plan can be kept again, 前回の計画 is that plan.
        if (mounted) {
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
            mounted = false;
        } else {
            QVERIFY(QFile::remove(folder));
        }
        typeRow(1, {u"1"_s, u"30000"_s, u"5"_s, u"10"_s});
        QTest::mouseClick(main->cmdCalc, Qt::LeftButton);
        QCOMPARE(fx.messages.size(), 3);
        QVERIFY(LastPlanProblem().isEmpty());
        FormsFixture::type(main->txtSave1, u"1"_s);
        main->mnuLastPlan->trigger();
        QCOMPARE(fx.messages.size(), 3);
        QCOMPARE(main->txtSave1->text(), u"30000"_s);
    }

    // A named pipe called x.kobuta, from the dialog, the recent files and the
    // command line: refused at once, never waiting for a writer.
    void pipeIsRefusedWithoutWaiting()
    {
        const QString pipe = file(u"pipe.kobuta"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const auto removed = qScopeGuard([&] { QFile::remove(pipe); });
        // Were the read to wait for a writer, one comes after a while, and the
        // test fails rather than hangs.
        auto read = std::async(std::launch::async, [&pipe] { return ReadPlanFile(pipe); });
        if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
            read.wait();
            QFAIL("reading the pipe waited for a writer");
        }
        const PlanFileRead result = read.get();
        QVERIFY(!result.Document);
        QVERIFY2(result.Problem.contains(u"名前付きパイプ"_s), qPrintable(result.Problem));

        dialogAnswers << pipe;
        main->mnuOpen->trigger();
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages[0].title, u"計画ファイルを開けません"_s);
        QVERIFY2(fx.messages[0].text.contains(u"普通のファイルではなく名前付きパイプ（FIFO）です"_s),
                 qPrintable(fx.messages[0].text));

        RememberRecentPlan(pipe);
        reopenWindow();
        QCOMPARE(main->mnuRecent.size(), 1);
        main->mnuRecent[0]->trigger();
        QCOMPARE(fx.messages.size(), 2);
        QVERIFY(fx.messages[1].text.contains(u"名前付きパイプ"_s));
        QVERIFY(RecentPlans().isEmpty());
        FormsFixture::flushDeletes();

        main->close();
        FormsFixture::flushDeletes();
        ShowMainWindow(pipe);
        main = frmMain::Current();
        QVERIFY(main && main->isVisible());
        QCOMPARE(fx.messages.size(), 3);
        QVERIFY(fx.messages[2].text.contains(u"名前付きパイプ"_s));
        QVERIFY(main->PlanPath().isEmpty());
    }

    void openErrorsInJapanese_data()
    {
        QTest::addColumn<QString>("name"); // made by the test below
        QTest::addColumn<QString>("words");
        QTest::newRow("no such file") << u"nowhere.kobuta"_s << u"ファイルがありません（No such file or directory）"_s;
        QTest::newRow("a folder") << u"folder.kobuta"_s << u"普通のファイルではなくフォルダーです"_s;
        QTest::newRow("links in a loop")
            << u"loop.kobuta"_s
            << u"シンボリックリンクが多すぎるか循環しています（Too many levels of symbolic links）"_s;
        QTest::newRow("a name too long") << QString(300, u'x') + u".kobuta"_s
                                         << u"ファイル名が長すぎます（File name too long）"_s;
    }

    void openErrorsInJapanese()
    {
        QFETCH(QString, name);
        QFETCH(QString, words);
        QVERIFY(QDir(dir.path()).mkpath(u"folder.kobuta"_s));
        QFile::link(file(u"loop.kobuta"_s), file(u"loop.kobuta"_s));
        dialogAnswers << file(name);
        main->mnuOpen->trigger();
        QCOMPARE(fx.messages.size(), 1);
        QVERIFY2(fx.messages[0].text.contains(words), qPrintable(fx.messages[0].text));
    }

    // Each condition at the ends of its range: the panel and the file take
    // the same values, so that what the panel shows a file can keep.
    void panelAndFileAgree_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("risk 100 %") << u"txtRisk"_s << u"100"_s << true;
        QTest::newRow("risk 100.01 %") << u"txtRisk"_s << u"100.01"_s << false;
        QTest::newRow("risk 1000 %") << u"txtRisk"_s << u"1000"_s << false;
        QTest::newRow("fee 100 %") << u"txtFee"_s << u"100"_s << true;
        QTest::newRow("fee 100.5 %") << u"txtFee"_s << u"100.5"_s << false;
        QTest::newRow("inflation 100 %") << u"txtInflation"_s << u"100"_s << true;
        QTest::newRow("inflation 100.01 %") << u"txtInflation"_s << u"100.01"_s << false;
        QTest::newRow("inflation -99.9 %") << u"txtInflation"_s << u"-99.9"_s << true;
        QTest::newRow("inflation -100 %") << u"txtInflation"_s << u"-100"_s << false;
        QTest::newRow("定率 100 %") << u"txtWithdrawalPercent"_s << u"100"_s << true;
        QTest::newRow("定率 100.5 %") << u"txtWithdrawalPercent"_s << u"100.5"_s << false;
        QTest::newRow("holding 32767 years") << u"txtHoldYears"_s << u"32767"_s << true;
        QTest::newRow("holding 32768 years") << u"txtHoldYears"_s << u"32768"_s << false;
        QTest::newRow("holding 1.5 years") << u"txtHoldYears"_s << u"1.5"_s << false;
        QTest::newRow("starting sum -1 yen") << u"txtStartingSum"_s << u"-1"_s << false;
        QTest::newRow("starting sum -0.5 yen: 0 in whole yen") << u"txtStartingSum"_s << u"-0.5"_s << true;
        QTest::newRow("target 0 yen") << u"txtTarget"_s << u"0"_s << true;
        QTest::newRow("ν 30") << u"txtDegrees"_s << u"30"_s << true;
        QTest::newRow("ν 31") << u"txtDegrees"_s << u"31"_s << false;
        QTest::newRow("ν 4.5") << u"txtDegrees"_s << u"4.5"_s << false;
        QTest::newRow("crash 99.9 %") << u"txtCrashPercent"_s << u"99.9"_s << true;
        QTest::newRow("crash 100 %") << u"txtCrashPercent"_s << u"100"_s << false;
        QTest::newRow("crash in year 1.5") << u"txtCrashYear"_s << u"1.5"_s << false;
    }

    void panelAndFileAgree()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        kc::forms::GrowthConditions panel;
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Withdrawal = kc::WithdrawalKind::Share;
        texts.WithdrawalPercent = u"4"_s;
        // The market whose field it is.
        if (box == u"txtDegrees"_s)
            texts.Model = kc::forms::RiskKind::FatTails;
        if (box.startsWith(u"txtCrash"_s))
            texts.Model = kc::forms::RiskKind::Crash;
        panel.SetTexts(texts);
        auto* field = panel.findChild<QLineEdit*>(box);
        QVERIFY(field);
        field->setText(text);
        const GrowthSettingsRead read = panel.Read(kc::testing::growthOf(10000, 0.05, 10, 12));
        QCOMPARE(read.ok(), taken);
        if (!taken)
            QVERIFY2(read.Error.contains(u"で入力してください"_s), qPrintable(read.Error));
        PlanDocument document;
        document.Conditions = FileConditions(panel.Texts());
        QCOMPARE(ReadPlan(WritePlan(document)).ok(), taken);
    }

    // 上書き保存 with conditions a file cannot hold writes nothing and says
    // which field, rather than the conditions the file had before.
    void saveNeverWritesOlderConditions()
    {
        PlanDocument plan;
        plan.Input.Boxes[1] = u"30000"_s;
        plan.Conditions.Risk = u"15"_s;
        const QString path = file(u"conditions.kobuta"_s);
        const QByteArray saved = WritePlan(plan);
        QVERIFY(write(path, saved));
        QVERIFY(main->OpenPlan(path));

        // Typed in the growth view, where the panel names the field too.
        frmGrowth* view = frmGrowth::Open(main, kc::testing::growthOf(30000, 0.05, 10, 12));
        QVERIFY(view);
        GrowthConditionTexts texts = view->ConditionTexts();
        texts.On = true;
        texts.Risk = u"500"_s;
        view->SetConditionTexts(texts);
        view->close();
        FormsFixture::flushDeletes();

        main->mnuSave->trigger();
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages[0].title, u"保存エラー"_s);
        for (const QString& words : {path, u"conditions.risk"_s, u"リスク"_s, u"0〜100%"_s, u"元のまま"_s})
            QVERIFY2(fx.messages[0].text.contains(words), qPrintable(fx.messages[0].text));
        QCOMPARE(contents(path), saved);

        // Within the range, it is written.
        texts.Risk = u"100"_s;
        main->KeepGrowthConditions(FileConditions(texts), {});
        main->mnuSave->trigger();
        QCOMPARE(fx.messages.size(), 1);
        const PlanFileRead read = ReadPlanFile(path);
        QVERIFY(read.Document);
        QCOMPARE(read.Document->Conditions.Risk, u"100"_s);
    }

    void recentFiles()
    {
        const QString a = file(u"a.kobuta"_s);
        const QString b = file(u"b.kobuta"_s);
        FormsFixture::type(main->txtSave1, u"111"_s);
        dialogAnswers << a;
        main->mnuSaveAs->trigger();
        FormsFixture::type(main->txtSave1, u"222"_s);
        dialogAnswers << b;
        main->mnuSaveAs->trigger();
        QCOMPARE(RecentPlans(), (QStringList{b, a}));
        QCOMPARE(main->mnuRecent.size(), 2);
        QCOMPARE(main->mnuRecent[0]->text(), u"&1 b.kobuta"_s);
        QCOMPARE(main->mnuRecent[1]->objectName(), u"mnuRecent2"_s);

        main->mnuRecent[1]->trigger();
        QCOMPARE(main->txtSave1->text(), u"111"_s);
        QCOMPARE(RecentPlans(), (QStringList{a, b}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Kept between runs: a new window lists them too.
        reopenWindow();
        QCOMPARE(main->mnuRecent.size(), 2);

        // A file gone since is told and leaves the list.
        QFile::remove(b);
        main->mnuRecent[1]->trigger();
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(RecentPlans(), QStringList{a});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main->mnuRecent.size(), 1);
    }

    // The conditions and pins of an opened plan stay with the window, and a
    // save writes them back unchanged.
    void conditionsOfAnOpenedPlanAreKept()
    {
        PlanDocument plan;
        plan.Input.Boxes[1] = u"30000"_s;
        plan.Conditions.Risk = u"１５"_s;
        plan.Conditions.AccountKind = Account::Nisa;
        plan.Pins = {{u"A案"_s, kc::GrowthPlan{}, {}}};
        const QString path = file(u"conditions.kobuta"_s);
        QVERIFY(write(path, WritePlan(plan)));
        QVERIFY(main->OpenPlan(path));
        QVERIFY(main->Plan().Conditions == plan.Conditions);
        QCOMPARE(main->Plan().Pins.size(), 1);

        FormsFixture::type(main->txtYear1, u"10"_s);
        main->mnuSave->trigger();
        const auto read = ReadPlanFile(path);
        QVERIFY(read.Document);
        QVERIFY(read.Document->Conditions == plan.Conditions);
        QVERIFY(read.Document->Pins == plan.Pins);
        QCOMPARE(read.Document->Input.Boxes[3], u"10"_s);
    }

    // `kobutacalc PLAN.kobuta`: the start-up opens the plan in the window;
    // a file it cannot open is told and the window starts as usual.
    void commandLineOpensThePlan()
    {
        main->close();
        FormsFixture::flushDeletes();
        PlanDocument plan;
        plan.Input.Mode = 3;
        plan.Input.Boxes[8] = u"２"_s;
        plan.Input.Boxes[11] = u"5000000"_s;
        const QString path = file(u"from the command line.kobuta"_s);
        QVERIFY(write(path, WritePlan(plan)));
        ShowMainWindow(path);
        main = frmMain::Current();
        QVERIFY(main && main->isVisible());
        QVERIFY(fx.messages.isEmpty());
        checkRowSelected(3);
        QCOMPARE(main->txtMonth3->text(), u"２"_s);
        QCOMPARE(main->txtRemoney3->text(), u"5000000"_s);
        QCOMPARE(main->PlanPath(), path);
    }

    void commandLineWithABadFileStartsAsUsual()
    {
        main->close();
        FormsFixture::flushDeletes();
        const QString path = file(u"broken.kobuta"_s);
        QVERIFY(write(path, "{\"format\": 1, \"input\": "));
        ShowMainWindow(path);
        main = frmMain::Current();
        QVERIFY(main && main->isVisible());
        QCOMPARE(fx.messages.size(), 1);
        QVERIFY(fx.messages[0].text.contains(u"broken.kobuta"_s));
        checkRowSelected(1);
        QCOMPARE(main->txtMonth1->text(), u"1"_s);
        QVERIFY(main->PlanPath().isEmpty());
    }
};

QTEST_MAIN(TestPlanFileWindow)
#include "tst_planfile_window.moc"
