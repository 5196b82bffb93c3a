// End to end: the table window's 印刷 sends the page to the default printer
// of a real CUPS server. The test runs a server of its own (configuration,
// spool, logs and socket in a temporary folder) whose default queue passes
// the job through CUPS's filters to a backend that keeps the job's data.

#include "WorkedExample.h"
#include "Font.h"
#include "MessageBox.h"
#include "Module1.h"
#include "PdfFacts.h"
#include "frmGraph.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace kc;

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
        for (const char* sub : {"conf", "bin/backend", "bin/filter", "spool/tmp", "cache", "state", "ssl", "log", "out"})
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
        if (!Fill(FixturePath("cupsd.conf.in"), root.filePath(QStringLiteral("conf/cupsd.conf")), userName, groupName) ||
            !Fill(FixturePath("cups-files.conf.in"), root.filePath(QStringLiteral("conf/cups-files.conf")), userName,
                  groupName))
            return QStringLiteral("cannot write the configuration");

        // ServerBin: the system's helper programs and filters, and our backend.
        const QString system = QStringLiteral("/usr/lib/cups");
        if (!QFile::link(system + QStringLiteral("/daemon"), root.filePath(QStringLiteral("bin/daemon"))))
            return QStringLiteral("cannot link the CUPS daemon programs");
        for (const QString& filter : QDir(system + QStringLiteral("/filter")).entryList(QDir::Files))
            QFile::link(system + QStringLiteral("/filter/") + filter, root.filePath(QStringLiteral("bin/filter/") + filter));
        const QString backend = root.filePath(QStringLiteral("bin/backend/kccapture"));
        if (!QFile::copy(FixturePath("kccapture"), backend))
            return QStringLiteral("cannot copy the backend");
        QFile::setPermissions(backend, QFile::Permissions(0x7555));

        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"),
                                                             {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty())
            return QStringLiteral("cupsd is not installed");
        server_.setProgram(cupsd);
        server_.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("conf/cupsd.conf")),
                              QStringLiteral("-s"), root.filePath(QStringLiteral("conf/cups-files.conf"))});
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
        const bool ok = client.waitForFinished(Timeout) && client.exitStatus() == QProcess::NormalExit &&
                        client.exitCode() == 0;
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

class TestPrintCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void menuPrintsTheWorkedExample();

private:
    PrivateCupsServer server_;
    QStringList messages_;
};

void TestPrintCups::initTestCase()
{
    platform::InstallApplicationFont();
    const QString failure = server_.Start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Before anything in this process asks CUPS for a printer.
    qputenv("CUPS_SERVER", QFile::encodeName(server_.Socket()));
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QString::fromUtf8(Queue));
    platform::SetMessageHook([this](const QString&, const QString& text) { messages_ << text; });
}

void TestPrintCups::cleanupTestCase()
{
    platform::SetMessageHook({});
    CalcData = {};
    server_.Stop();
}

void TestPrintCups::menuPrintsTheWorkedExample()
{
    CalcData = kc::testing::WorkedExample();
    QWidget owner;
    forms::frmGraph* window = forms::frmGraph::Open(&owner);
    QVERIFY(window);
    auto* print = window->findChild<QAction*>(QStringLiteral("mnuPrint"));
    QVERIFY(print);
    print->trigger();
    QCOMPARE(messages_, QStringList());
    // The window stays open with the plan it shows.
    QVERIFY(window->isVisible());
    QVERIFY(CalcData == kc::testing::WorkedExample());
    window->close();

    // Wait until the queue has finished the job.
    QDeadlineTimer deadline(Timeout);
    const QStringList pending{QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o"),
                              QString::fromUtf8(Queue)};
    const QStringList completed{QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"),
                                QString::fromUtf8(Queue)};
    while (!server_.Client(QStringLiteral("lpstat"), pending).trimmed().isEmpty() ||
           server_.Client(QStringLiteral("lpstat"), completed).trimmed().isEmpty()) {
        QVERIFY2(!deadline.hasExpired(), qPrintable(QStringLiteral("the job did not complete:\n") + server_.Log()));
        QThread::msleep(200);
    }
    QCOMPARE(server_.Client(QStringLiteral("lpstat"), completed).trimmed().count(QLatin1Char('\n')), 0);

    const QStringList jobs = QDir(server_.OutputFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QVERIFY2(jobs.size() == 1, qPrintable(jobs.join(QLatin1Char(' ')) + QStringLiteral("\n") + server_.Log()));
    const PdfFacts pdf = ReadPdf(QDir(server_.OutputFolder()).filePath(jobs.first()));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages, 1);
    QVERIFY2(qAbs(pdf.pageSize.width() - A4Points().width()) < 1 &&
                 qAbs(pdf.pageSize.height() - A4Points().height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(pdf.pageSize.width()).arg(pdf.pageSize.height())));
    for (const QString& text : WorkedExampleTexts())
        QVERIFY2(pdf.text.contains(text), qPrintable(text + QStringLiteral(" not in ") + pdf.text));
}

QTEST_MAIN(TestPrintCups)
#include "tst_printcups.moc"
