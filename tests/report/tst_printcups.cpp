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
#include "frmGrowth.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "PrintJob.h"
#include "PrintService.h"
#include "RecordingSurface.h"

#include <atomic>
#include <list>
#include <thread>

#include <grp.h>
#include <poll.h>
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

// A relay on a unix socket in front of the print server, as a slow or
// failing service looks to the program: each reply of the server reaches
// the client `delay` late; and from the first request of operation
// `silentOn` (an IPP operation id; 0 for none) on, that connection carries
// nothing more, as if the service had stopped answering, and `onSilence`
// runs once.
class Relay {
public:
    Relay(const QString& server, const QString& path, std::chrono::milliseconds delay, int silentOn = 0,
          std::function<void()> onSilence = {})
        : server_(QFile::encodeName(server)), delay_(delay), silentOn_(silentOn), onSilence_(std::move(onSilence))
    {
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = addressOf(QFile::encodeName(path));
        if (listener_ < 0 || bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 16) != 0)
            return;
        accepter_ = std::thread([this] { acceptLoop(); });
    }
    ~Relay()
    {
        stop_ = true;
        // The accepting thread first: it adds the others.
        if (accepter_.joinable())
            accepter_.join();
        for (std::thread& thread : carriers_)
            thread.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    bool Listening() const { return accepter_.joinable(); }

private:
    static sockaddr_un addressOf(const QByteArray& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        return address;
    }

    void acceptLoop()
    {
        while (!stop_) {
            pollfd wait{listener_, POLLIN, 0};
            if (poll(&wait, 1, 50) <= 0)
                continue;
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                continue;
            carriers_.emplace_back([this, client] { carry(client); });
        }
    }

    // Whether `data` holds the head of an IPP request of operation `silentOn_`:
    // version 2.0, the operation, a request id, then the operation attributes.
    bool silences(const QByteArray& data) const
    {
        if (silentOn_ == 0)
            return false;
        const char head[] = {2, 0, 0, static_cast<char>(silentOn_)};
        for (qsizetype at = data.indexOf(QByteArrayView(head, 4)); at >= 0 && at + 8 < data.size();
             at = data.indexOf(QByteArrayView(head, 4), at + 1))
            if (data[at + 8] == 1)
                return true;
        return false;
    }

    void carry(int client)
    {
        const int server = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = addressOf(server_);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            return;
        }
        bool silent = false;
        bool replyDue = false; // the client spoke since the server last did
        char buffer[65536];
        while (!stop_) {
            pollfd wait[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(wait, 2, 50) <= 0)
                continue;
            if (wait[0].revents) {
                const ssize_t got = read(client, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                if (!silent && silences(QByteArray::fromRawData(buffer, got))) {
                    silent = true;
                    if (onSilence_)
                        onSilence_();
                }
                if (!silent && write(server, buffer, static_cast<size_t>(got)) != got)
                    break;
                replyDue = true;
            }
            if (wait[1].revents) {
                if (replyDue && !silent)
                    std::this_thread::sleep_for(delay_);
                replyDue = false;
                const ssize_t got = read(server, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                if (!silent && write(client, buffer, static_cast<size_t>(got)) != got)
                    break;
            }
        }
        ::close(server);
        ::close(client);
    }

    QByteArray server_;
    std::chrono::milliseconds delay_;
    int silentOn_;
    std::function<void()> onSilence_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread accepter_;
    std::list<std::thread> carriers_;
};

// A clock for the print service's deadlines that a test moves on at will.
class TestClock {
public:
    TestClock()
    {
        platform::SetServiceClock([this] { return std::chrono::steady_clock::now() + offset(); });
    }
    ~TestClock() { platform::SetServiceClock({}); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    // Every deadline of the print service passes at once.
    void JumpAnHour() { hours_ += 1; }

private:
    std::chrono::hours offset() const { return std::chrono::hours(hours_.load()); }
    std::atomic<int> hours_{0};
};

} // namespace

// Letter in points.
QSizeF LetterPoints()
{
    return {612, 792};
}

// A5 in points.
QSizeF A5Points()
{
    return {148 * 72 / 25.4, 210 * 72 / 25.4};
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
    void slowService_data();
    void slowService();
    void serviceSilentInTheMiddleOfAJob();
    void pageCountQuestion_data();
    void pageCountQuestion();
    void clicksDuringAJobPrintOnce_data();
    void clicksDuringAJobPrintOnce();
    void serviceThatNeverAnswers();
    void fullTemporaryFolder();

private:
    // Triggers 印刷 of a table window of the worked example, running
    // `whileWaiting` on the window once the print is under way; the window
    // must stay, even when asked to close meanwhile.
    void printFromTableWindow(const std::function<void(QWidget*)>& whileWaiting = {});
    // Completed jobs of the queue, once none is left pending.
    QStringList completedJobs();
    QString queueCommand(const QString& program, const QStringList& arguments);
    // Checks the messages and the one job (none for an empty `paper`) of a
    // print; `enable` starts the queue first.
    void checkJob(const QString& message, const QString& title, const QSizeF& paper, bool enable);
    // Every job the queue has had since init(), in any state.
    QStringList allJobs();

    PrivateCupsServer server_;
    QTemporaryDir home_;
    QStringList messages_;
    QStringList titles_; // of the messages, in order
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
    platform::SetMessageHook([this](const QString& title, const QString& text) {
        titles_ << title;
        messages_ << text;
    });
    report::SetPrintDialogHook([this](QPrinter&) {
        ++dialogs_;
        return false;
    });
}

void TestPrintCups::init()
{
    kc::testing::FailOnWarnings();
    messages_.clear();
    titles_.clear();
    dialogs_ = 0;
    QDir(server_.OutputFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(server_.OutputFolder()));
    QFile::setPermissions(server_.OutputFolder(), QFile::Permissions(0x7777));
    server_.Client(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("-x")});
    QVERIFY(allJobs().isEmpty());
}

void TestPrintCups::cleanup()
{
    // The queue as initTestCase left it.
    QDir(home_.path()).removeRecursively();
    QVERIFY(QDir().mkpath(home_.path()));
    queueCommand(QStringLiteral("cupsaccept"), {});
    queueCommand(QStringLiteral("cupsenable"), {});
    queueCommand(QStringLiteral("lpadmin"), {QStringLiteral("-o"), QStringLiteral("PageSize=A4")});
    platform::SetAnswerHook({});
}

void TestPrintCups::cleanupTestCase()
{
    platform::SetMessageHook({});
    report::SetPrintDialogHook({});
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

void TestPrintCups::printFromTableWindow(const std::function<void(QWidget*)>& whileWaiting)
{
    QWidget owner;
    forms::frmGraph* window = forms::frmGraph::Open(&owner, kc::testing::WorkedExample());
    QVERIFY(window);
    auto* print = window->findChild<QAction*>(QStringLiteral("mnuPrint"));
    QVERIFY(print);
    if (whileWaiting)
        QTimer::singleShot(0, window, [&] { whileWaiting(window); });
    print->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window stays open.
    QVERIFY(window->isVisible());
    window->close();
}

QStringList TestPrintCups::allJobs()
{
    return server_
        .Client(QStringLiteral("lpstat"),
                {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), QString::fromUtf8(Queue)})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    QTest::addColumn<QStringList>("command"); // run on the queue before printing
    QTest::addColumn<QString>("lpoptions");   // the user's ~/.cups/lpoptions
    QTest::addColumn<QString>("message");     // part of the one message expected; empty: none
    QTest::addColumn<QString>("title");       // of that message
    QTest::addColumn<QSizeF>("paper");        // of the job's page; empty: no job

    const QString none;
    const QStringList nothing;
    const QString error = u"印刷エラー"_s;
    const QString information = u"印刷"_s;
    QTest::newRow("A4 default queue -> A4 page") << nothing << none << none << none << A4Points();
    QTest::newRow("Letter default queue -> Letter page")
        << QStringList{u"lpadmin"_s, u"-o"_s, u"PageSize=Letter"_s} << none << none << none << LetterPoints();
    QTest::newRow("stopped queue -> queued, told it waits, printed once started")
        << QStringList{u"cupsdisable"_s} << none << u"順番を待っています"_s << information << A4Points();
    QTest::newRow("stopped queue with a reason -> told in the printer's words")
        << QStringList{u"cupsdisable"_s, u"-r"_s, u"simulated device failure"_s} << none
        << u"プリンターの状態：simulated device failure"_s << information << A4Points();
    QTest::newRow("queue rejecting jobs -> message, no job")
        << QStringList{u"cupsreject"_s} << none << u"「kctest」が印刷を受け付けていない"_s << error << QSizeF();
    // The form `lpoptions -p` writes for a queue that was not the default then.
    QTest::newRow("user's Dest line for the default queue -> printed, user's paper")
        << nothing << u"Dest kctest media=Letter\n"_s << none << none << LetterPoints();
    QTest::newRow("user's Default line -> printed") << nothing << u"Default kctest\n"_s << none << none << A4Points();
    // lp reads the PPD's own option as it reads media=.
    QTest::newRow("user's PageSize=A5 -> A5 page")
        << nothing << u"Dest kctest PageSize=A5\n"_s << none << none << A5Points();
    QTest::newRow("user's PageSize=Letter on the Default line -> Letter page")
        << nothing << u"Default kctest PageSize=Letter\n"_s << none << none << LetterPoints();
}

void TestPrintCups::menuPrints()
{
    QFETCH(QStringList, command);
    QFETCH(QString, lpoptions);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QSizeF, paper);

    if (!command.isEmpty())
        queueCommand(command.first(), command.mid(1));
    if (!lpoptions.isEmpty()) {
        QVERIFY(QDir(home_.path()).mkpath(QStringLiteral(".cups")));
        QFile file(home_.filePath(QStringLiteral(".cups/lpoptions")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lpoptions.toUtf8());
    }

    printFromTableWindow();
    checkJob(message, title, paper, !command.isEmpty() && command.first() == u"cupsdisable"_s);
}

void TestPrintCups::checkJob(const QString& message, const QString& title, const QSizeF& paper, bool enable)
{
    QCOMPARE(dialogs_, 0);
    if (message.isEmpty()) {
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_.first().contains(message), qPrintable(messages_.first()));
        QCOMPARE(titles_.first(), title);
    }
    if (enable)
        queueCommand(QStringLiteral("cupsenable"), {});

    const QStringList jobs = completedJobs();
    if (paper.isEmpty()) {
        QVERIFY2(jobs.isEmpty(), qPrintable(jobs.join(QLatin1Char(' '))));
        QVERIFY2(allJobs().isEmpty(), qPrintable(allJobs().join(QLatin1Char('\n'))));
        return;
    }
    // One job, whole: none left behind empty or cancelled.
    QVERIFY2(jobs.size() == 1, qPrintable(jobs.join(QLatin1Char(' ')) + QStringLiteral("\n") + server_.Log()));
    QVERIFY2(allJobs().size() == 1, qPrintable(allJobs().join(QLatin1Char('\n'))));
    const PdfFacts pdf = ReadPdf(QDir(server_.OutputFolder()).filePath(jobs.first()));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages, 1);
    QVERIFY2(qAbs(pdf.pageSize.width() - paper.width()) < 1 && qAbs(pdf.pageSize.height() - paper.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(pdf.pageSize.width()).arg(pdf.pageSize.height())));
    for (const QString& text : WorkedExampleTexts())
        QVERIFY2(pdf.text.contains(text), qPrintable(text + QStringLiteral(" not in ") + pdf.text));
}

void TestPrintCups::slowService_data()
{
    QTest::addColumn<QStringList>("command"); // run on the queue before printing
    QTest::addColumn<QString>("message");     // part of the one message expected; empty: none
    QTest::addColumn<QString>("title");       // of that message

    QTest::newRow("replies 0.3 s late -> printed, no message") << QStringList() << QString() << QString();
    QTest::newRow("replies 0.3 s late, stopped queue -> printed once started, told why it waits")
        << QStringList{u"cupsdisable"_s, u"-r"_s, u"simulated device failure"_s}
        << u"プリンターの状態：simulated device failure"_s << u"印刷"_s;
}

// Every reply of the service comes 0.3 s late: a job the service took is
// reported printed, and no empty job stays in the queue.
void TestPrintCups::slowService()
{
    QFETCH(QStringList, command);
    QFETCH(QString, message);
    QFETCH(QString, title);

    if (!command.isEmpty())
        queueCommand(command.first(), command.mid(1));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("slow.sock"));
    const Relay relay(server_.Socket(), path, std::chrono::milliseconds(300));
    QVERIFY(relay.Listening());
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(path));
    printFromTableWindow();
    qputenv("CUPS_SERVER", server);
    checkJob(message, title, A4Points(), !command.isEmpty());
}

// The service stops answering once the job was created, and the deadline
// passes: the user is told, and the job, which has no page, is cancelled
// rather than left waiting in the queue.
void TestPrintCups::serviceSilentInTheMiddleOfAJob()
{
    TestClock clock;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("silent.sock"));
    constexpr int SendDocument = 0x0006;
    const Relay relay(server_.Socket(), path, std::chrono::milliseconds(0), SendDocument,
                      [&clock] { clock.JumpAnHour(); });
    QVERIFY(relay.Listening());
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(path));
    printFromTableWindow();

    QCOMPARE(dialogs_, 0);
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_.first().contains(u"印刷サービスが応答しません"_s), qPrintable(messages_.first()));
    // The job was made, and is cancelled (ended with nothing printed) by
    // the time nothing is pending.
    QVERIFY(completedJobs().isEmpty());
    qputenv("CUPS_SERVER", server);
    QVERIFY2(allJobs().size() == 1, "no job was created: the relay fell silent too early");
}

void TestPrintCups::pageCountQuestion_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("agree");

    QTest::newRow("10 pages -> printed without a question") << 10 << false << true;
    QTest::newRow("11 pages, OK -> asked, printed") << 11 << true << true;
    QTest::newRow("11 pages, Cancel -> asked, nothing sent") << 11 << true << false;
}

void TestPrintCups::pageCountQuestion()
{
    QFETCH(int, pages);
    QFETCH(bool, asked);
    QFETCH(bool, agree);

    QStringList questions;
    platform::SetAnswerHook([&](const QString&, const QString& text) {
        questions << text;
        return agree;
    });
    const report::Composer compose = [pages](const platform::PrintSurface& printer) {
        platform::RecordingSurface document(printer.PageWidth(), printer.PageHeight(), printer.LineHeight(),
                                            [&printer](const QString& text) { return printer.TextWidth(text); });
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                document.NewPage();
            document.PrintLineAt(0, 0, QStringLiteral("page %1").arg(page));
        }
        document.EndDoc();
        return std::optional(document);
    };
    const report::PrintOutcome outcome = report::PrintOnDefaultPrinter(nullptr, QStringLiteral("pages"), compose);

    QCOMPARE(questions.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY2(questions.first().contains(QStringLiteral("%1 ページを印刷します").arg(pages)),
                 qPrintable(questions.first()));
    QCOMPARE(outcome.status, agree ? report::PrintStatus::Printed : report::PrintStatus::Cancelled);
    const QStringList jobs = completedJobs();
    QCOMPARE(allJobs().size(), agree ? 1 : 0);
    if (!agree)
        return;
    QCOMPARE(jobs.size(), 1);
    const PdfFacts pdf = ReadPdf(QDir(server_.OutputFolder()).filePath(jobs.first()));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages, pages);
}

void TestPrintCups::clicksDuringAJobPrintOnce_data()
{
    QTest::addColumn<bool>("growthView"); // else the table window

    QTest::newRow("table window, 印刷 menu") << false;
    QTest::newRow("growth view, 印刷 button") << true;
}

// 印刷 chosen again while a job is being sent (a double click) does nothing:
// one job, and no complaint about a busy printer.
void TestPrintCups::clicksDuringAJobPrintOnce()
{
    QFETCH(bool, growthView);

    // Each reply late, so that the job takes a while to hand over.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("slow.sock"));
    const Relay relay(server_.Socket(), path, std::chrono::milliseconds(100));
    QVERIFY(relay.Listening());
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(path));

    QWidget owner;
    QWidget* window = nullptr;
    QObject* control = nullptr;
    std::function<void()> press;
    if (growthView) {
        window = forms::frmGrowth::Open(&owner, GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        auto* button = window->findChild<QPushButton*>(QStringLiteral("cmdPrint"));
        QVERIFY(button);
        control = button;
        press = [button] { button->click(); };
    } else {
        window = forms::frmGraph::Open(&owner, kc::testing::WorkedExample());
        QVERIFY(window);
        auto* action = window->findChild<QAction*>(QStringLiteral("mnuPrint"));
        QVERIFY(action);
        control = action;
        press = [action] { action->trigger(); };
    }
    int triedAgain = 0;
    bool enabledMeanwhile = true;
    // Runs while the first job waits on the service.
    QTimer::singleShot(0, window, [&] {
        enabledMeanwhile = control->property("enabled").toBool();
        press();
        press();
        ++triedAgain;
    });
    press();
    qputenv("CUPS_SERVER", server);

    QCOMPARE(triedAgain, 1);
    QVERIFY(!enabledMeanwhile);
    QVERIFY(control->property("enabled").toBool());
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(QLatin1Char('\n'))));
    QCOMPARE(completedJobs().size(), 1);
    QCOMPARE(allJobs().size(), 1);
    window->close();
}

// A service that takes the connection and never answers: 印刷 gives up at
// the deadline with a message, and the window stays usable.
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
    // The deadline passes while the window is asked to close.
    TestClock clock;
    printFromTableWindow([&clock](QWidget* window) {
        window->close();
        clock.JumpAnHour();
    });
    qputenv("CUPS_SERVER", server);
    ::close(listener);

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
