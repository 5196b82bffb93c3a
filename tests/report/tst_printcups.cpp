// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// End to end: the table window's 印刷 sends the page to the default printer
// of a real CUPS server. The test runs a server of its own (configuration,
// spool, logs and socket in a temporary folder) whose default queue passes
// the job through CUPS's filters to a backend that keeps the job's data.

#include "Font.h"
#include "FullDisk.h"
#include "MessageBox.h"
#include "Module1.h"
#include "PdfFacts.h"
#include "ToolkitWarnings.h"
#include "WorkedExample.h"
#include "frmGraph.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "PrintJob.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kc;
using namespace Qt::StringLiterals;

namespace {

constexpr auto Queue = "kctest";
constexpr int Timeout = 60000; // ms, for the server to start and for a job to complete

QString FixturePath(const char* name)
{
    return QStringLiteral(KC_CUPS_FIXTURES "/") + QString::fromUtf8(name);
}

// A CUPS server of the test's own, stopped when this object goes.
class PrivateCupsServer {
public:
    ~PrivateCupsServer() { Stop(); }

    QString Socket() const { return dir_.filePath(QStringLiteral("cups.sock")); }
    QString OutputFolder() const { return dir_.filePath(QStringLiteral("out")); }
    QString Log() const
    {
        QFile log(dir_.filePath(QStringLiteral("log/error_log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(4000)) : QString();
    }

    // Lays out the server's folders and starts it; empty on success, else why not.
    QString Start()
    {
        if (!dir_.isValid())
            return QStringLiteral("no temporary folder");
        // Filters and the backend run as the server's user, which must reach
        // the spool and write the output folder.
        QFile::setPermissions(dir_.path(), QFile::Permissions(0x7755));
        const QDir root(dir_.path());
        for (const char* sub :
             {"conf", "bin/backend", "bin/filter", "spool/tmp", "cache", "state", "ssl", "log", "out"})
            if (!root.mkpath(QString::fromUtf8(sub)))
                return QStringLiteral("cannot make ") + QString::fromUtf8(sub);
        QFile::setPermissions(OutputFolder(), QFile::Permissions(0x7777));

        // The server's own user and group when it starts as root; otherwise
        // it runs as whoever runs the test.
        QString userName = QStringLiteral("lp");
        QString groupName = QStringLiteral("lp");
        if (geteuid() != 0) {
            const struct passwd* pw = getpwuid(geteuid());
            const struct group* gr = getgrgid(getegid());
            if (!pw || !gr)
                return QStringLiteral("unknown user");
            userName = QString::fromLocal8Bit(pw->pw_name);
            groupName = QString::fromLocal8Bit(gr->gr_name);
        }
        if (!Fill(FixturePath("cupsd.conf.in"), root.filePath(QStringLiteral("conf/cupsd.conf")), userName,
                  groupName) ||
            !Fill(FixturePath("cups-files.conf.in"), root.filePath(QStringLiteral("conf/cups-files.conf")), userName,
                  groupName))
            return QStringLiteral("cannot write the configuration");

        // ServerBin: the system's helper programs and filters, and our backend.
        const QString system = QStringLiteral("/usr/lib/cups");
        if (!QFile::link(system + QStringLiteral("/daemon"), root.filePath(QStringLiteral("bin/daemon"))))
            return QStringLiteral("cannot link the CUPS daemon programs");
        for (const QString& filter : QDir(system + QStringLiteral("/filter")).entryList(QDir::Files))
            QFile::link(system + QStringLiteral("/filter/") + filter,
                        root.filePath(QStringLiteral("bin/filter/") + filter));
        const QString backend = root.filePath(QStringLiteral("bin/backend/kccapture"));
        if (!QFile::copy(FixturePath("kccapture"), backend))
            return QStringLiteral("cannot copy the backend");
        QFile::setPermissions(backend, QFile::Permissions(0x7555));

        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"),
                                                             {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty())
            return QStringLiteral("cupsd is not installed");
        server_.setProgram(cupsd);
        server_.setArguments({QStringLiteral("-f"), QStringLiteral("-c"),
                              root.filePath(QStringLiteral("conf/cupsd.conf")), QStringLiteral("-s"),
                              root.filePath(QStringLiteral("conf/cups-files.conf"))});
        server_.setProcessChannelMode(QProcess::ForwardedChannels);
        // Should the test die, the server goes with it.
        server_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        server_.start();
        if (!server_.waitForStarted(Timeout))
            return QStringLiteral("cupsd did not start");

        QDeadlineTimer deadline(Timeout);
        while (!Client(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QStringLiteral("is running"))) {
            if (deadline.hasExpired() || server_.state() != QProcess::Running)
                return QStringLiteral("the server did not come up:\n") + Log();
            QThread::msleep(100);
        }

        // A generic PDF printer on A4: the filters pass the PDF on, and the
        // backend keeps it.
        QString error;
        if (!Run(QStringLiteral("lpadmin"),
                 {QStringLiteral("-p"), QString::fromUtf8(Queue), QStringLiteral("-E"), QStringLiteral("-v"),
                  QStringLiteral("kccapture:") + OutputFolder(), QStringLiteral("-m"),
                  QStringLiteral("lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd"), QStringLiteral("-o"),
                  QStringLiteral("PageSize=A4"), QStringLiteral("-o"), QStringLiteral("printer-is-shared=false")},
                 error) ||
            !Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QString::fromUtf8(Queue)}, error))
            return QStringLiteral("cannot set up the queue: ") + error + QStringLiteral("\n") + Log();
        return {};
    }

    void Stop()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }

    // Runs a CUPS client against this server; its output, or empty on failure.
    QString Client(const QString& program, const QStringList& arguments) const
    {
        QString output;
        Run(program, arguments, output);
        return output;
    }

    // The same, telling whether it succeeded; `output` is its output or its complaint.
    bool Run(const QString& program, const QStringList& arguments, QString& output) const
    {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), Socket());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        client.setProcessEnvironment(env);
        client.start(program, arguments);
        const bool ok =
            client.waitForFinished(Timeout) && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
        output = ok ? QString::fromLocal8Bit(client.readAllStandardOutput())
                    : program + QStringLiteral(": ") + QString::fromLocal8Bit(client.readAllStandardError());
        return ok;
    }

private:
    bool Fill(const QString& from, const QString& to, const QString& user, const QString& group) const
    {
        QFile in(from);
        QFile out(to);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        QString text = QString::fromUtf8(in.readAll());
        text.replace(QStringLiteral("@DIR@"), dir_.path())
            .replace(QStringLiteral("@USER@"), user)
            .replace(QStringLiteral("@GROUP@"), group);
        return out.write(text.toUtf8()) > 0;
    }

    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/kc-cups-XXXXXX")};
    QProcess server_;
};

} // namespace

// Letter in points.
QSizeF LetterPoints()
{
    return {612, 792};
}

class TestPrintCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void menuPrints_data();
    void menuPrints();
    void serviceThatNeverAnswers();
    void fullTemporaryFolder();

private:
    // Triggers 印刷 of a table window of the worked example; the window must
    // stay, even when asked to close while the print service is waited for.
    void printFromTableWindow(bool closeWhileWaiting = false);
    // Completed jobs of the queue, once none is left pending.
    QStringList completedJobs();
    QString queueCommand(const QString& program, const QStringList& arguments);

    PrivateCupsServer server_;
    QTemporaryDir home_;
    QStringList messages_;
    int dialogs_ = 0;
};

void TestPrintCups::initTestCase()
{
    kc::testing::DropOffscreenRaiseWarning();
    platform::InstallApplicationFont();
    const QString failure = server_.Start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Before anything in this process asks CUPS for a printer; a home of the
    // test's own holds the per-user options.
    qputenv("CUPS_SERVER", QFile::encodeName(server_.Socket()));
    QVERIFY(home_.isValid());
    qputenv("HOME", QFile::encodeName(home_.path()));
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QString::fromUtf8(Queue));
    platform::SetMessageHook([this](const QString&, const QString& text) { messages_ << text; });
    report::SetPrintDialogHook([this](QPrinter&) {
        ++dialogs_;
        return false;
    });
}

void TestPrintCups::init()
{
    kc::testing::FailOnWarnings();
    messages_.clear();
    dialogs_ = 0;
    CalcData = kc::testing::WorkedExample();
    QDir(server_.OutputFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(server_.OutputFolder()));
    QFile::setPermissions(server_.OutputFolder(), QFile::Permissions(0x7777));
    server_.Client(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("-x")});
}

void TestPrintCups::cleanup()
{
    // The queue as initTestCase left it.
    QDir(home_.path()).removeRecursively();
    QVERIFY(QDir().mkpath(home_.path()));
    queueCommand(QStringLiteral("cupsaccept"), {});
    queueCommand(QStringLiteral("cupsenable"), {});
    queueCommand(QStringLiteral("lpadmin"), {QStringLiteral("-o"), QStringLiteral("PageSize=A4")});
}

void TestPrintCups::cleanupTestCase()
{
    platform::SetMessageHook({});
    report::SetPrintDialogHook({});
    CalcData = {};
    server_.Stop();
}

QString TestPrintCups::queueCommand(const QString& program, const QStringList& arguments)
{
    QStringList all = arguments;
    if (program == QStringLiteral("lpadmin"))
        all = QStringList{QStringLiteral("-p"), QString::fromUtf8(Queue)} + arguments;
    else
        all << QString::fromUtf8(Queue);
    QString output;
    if (!server_.Run(program, all, output))
        qWarning("%s", qPrintable(output));
    return output;
}

void TestPrintCups::printFromTableWindow(bool closeWhileWaiting)
{
    QWidget owner;
    forms::frmGraph* window = forms::frmGraph::Open(&owner);
    QVERIFY(window);
    auto* print = window->findChild<QAction*>(QStringLiteral("mnuPrint"));
    QVERIFY(print);
    if (closeWhileWaiting)
        QTimer::singleShot(1000, window, &QWidget::close);
    print->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window stays open with the plan it shows.
    QVERIFY(window->isVisible());
    QVERIFY(CalcData == kc::testing::WorkedExample());
    window->close();
}

QStringList TestPrintCups::completedJobs()
{
    QDeadlineTimer deadline(Timeout);
    const QStringList pending{QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o"),
                              QString::fromUtf8(Queue)};
    while (!server_.Client(QStringLiteral("lpstat"), pending).trimmed().isEmpty()) {
        if (deadline.hasExpired()) {
            qWarning("a job did not complete:\n%s", qPrintable(server_.Log()));
            return {};
        }
        QThread::msleep(200);
    }
    return QDir(server_.OutputFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

void TestPrintCups::menuPrints_data()
{
    QTest::addColumn<QString>("command");   // run on the queue before printing
    QTest::addColumn<QString>("lpoptions"); // the user's ~/.cups/lpoptions
    QTest::addColumn<QString>("message");   // part of the one message expected; empty: none
    QTest::addColumn<QSizeF>("paper");      // of the job's page; empty: no job

    const QString none;
    QTest::newRow("A4 default queue -> A4 page") << none << none << none << A4Points();
    QTest::newRow("Letter default queue -> Letter page")
        << u"lpadmin -o PageSize=Letter"_s << none << none << LetterPoints();
    QTest::newRow("stopped queue -> queued, printed once started") << u"cupsdisable"_s << none << none << A4Points();
    QTest::newRow("queue rejecting jobs -> message, no job")
        << u"cupsreject"_s << none << u"「kctest」が印刷を受け付けていない"_s << QSizeF();
    // The form `lpoptions -p` writes for a queue that was not the default then.
    QTest::newRow("user's Dest line for the default queue -> printed, user's paper")
        << none << u"Dest kctest media=Letter\n"_s << none << LetterPoints();
    QTest::newRow("user's Default line -> printed") << none << u"Default kctest\n"_s << none << A4Points();
}

void TestPrintCups::menuPrints()
{
    QFETCH(QString, command);
    QFETCH(QString, lpoptions);
    QFETCH(QString, message);
    QFETCH(QSizeF, paper);

    if (!command.isEmpty()) {
        const QStringList words = command.split(QLatin1Char(' '));
        queueCommand(words.first(), words.mid(1));
    }
    if (!lpoptions.isEmpty()) {
        QVERIFY(QDir(home_.path()).mkpath(QStringLiteral(".cups")));
        QFile file(home_.filePath(QStringLiteral(".cups/lpoptions")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lpoptions.toUtf8());
    }

    printFromTableWindow();
    QCOMPARE(dialogs_, 0);
    if (message.isEmpty()) {
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_.first().contains(message), qPrintable(messages_.first()));
    }
    if (command == u"cupsdisable"_s)
        queueCommand(QStringLiteral("cupsenable"), {});

    const QStringList jobs = completedJobs();
    if (paper.isEmpty()) {
        QVERIFY2(jobs.isEmpty(), qPrintable(jobs.join(QLatin1Char(' '))));
        QVERIFY(
            server_
                .Client(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")})
                .trimmed()
                .isEmpty());
        return;
    }
    QVERIFY2(jobs.size() == 1, qPrintable(jobs.join(QLatin1Char(' ')) + QStringLiteral("\n") + server_.Log()));
    const PdfFacts pdf = ReadPdf(QDir(server_.OutputFolder()).filePath(jobs.first()));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages, 1);
    QVERIFY2(qAbs(pdf.pageSize.width() - paper.width()) < 1 && qAbs(pdf.pageSize.height() - paper.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(pdf.pageSize.width()).arg(pdf.pageSize.height())));
    for (const QString& text : WorkedExampleTexts())
        QVERIFY2(pdf.text.contains(text), qPrintable(text + QStringLiteral(" not in ") + pdf.text));
}

// A service that takes the connection and never answers: 印刷 gives up
// within a few seconds with a message, and the window stays usable.
void TestPrintCups::serviceThatNeverAnswers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("silent.sock")));
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    QVERIFY(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    QVERIFY(listen(listener, 16) == 0); // connections queue up; none is ever read

    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", path);
    QElapsedTimer clock;
    clock.start();
    printFromTableWindow(true);
    const qint64 elapsed = clock.elapsed();
    qputenv("CUPS_SERVER", server);
    ::close(listener);

    QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
    QCOMPARE(dialogs_, 0);
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_.first().contains(u"印刷サービスが応答しない"_s), qPrintable(messages_.first()));
    QVERIFY(completedJobs().isEmpty());
}

// The job's file cannot be written whole in a temporary folder that fills
// up: nothing goes to the queue, nothing is left behind, and the user reads
// why.
void TestPrintCups::fullTemporaryFolder()
{
    kc::testing::FullDisk disk;
    QVERIFY(disk.valid());
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disk.path()));
    QVERIFY(disk.fill(4096));
    printFromTableWindow();
    platform::SetWriteHook({});
    if (tmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);

    QCOMPARE(dialogs_, 0);
    QCOMPARE(messages_.size(), 1);
    for (const QString& words : {u"一時ファイル"_s, u"「kctest」へは何も送っていません"_s, u"空き容量が足りません"_s})
        QVERIFY2(messages_.first().contains(words), qPrintable(messages_.first()));
    QCOMPARE(disk.entries(), QStringList());
    QVERIFY(completedJobs().isEmpty());
    QVERIFY(
        server_.Client(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")})
            .trimmed()
            .isEmpty());
}

QTEST_MAIN(TestPrintCups)
#include "tst_printcups.moc"
