// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// A print job with no default printer: the print dialog, printing to a PDF
// file, and the outcomes that must leave nothing printed. The test runs with
// CUPS_SERVER pointing at a server that is not there.

#include "Font.h"
#include "FullDisk.h"
#include "Module1.h"
#include "PdfFacts.h"
#include "PrintJob.h"
#include "PrintReport.h"
#include "PrinterSurface.h"
#include "ToolkitWarnings.h"
#include "WorkedExample.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QThread>

#include <chrono>
#include <cmath>
#include <future>

using namespace kc;
using namespace Qt::StringLiterals;
using report::PrintStatus;

Q_DECLARE_METATYPE(kc::CalcDataType)
Q_DECLARE_METATYPE(kc::report::PrintStatus)
Q_DECLARE_METATYPE(std::optional<kc::Failure>)

namespace {

CalcDataType plan(double save, double spread, int year, int perYear)
{
    CalcDataType p;
    p.Save = Currency::fromRaw(static_cast<std::int64_t>(save * Currency::Scale));
    p.Spread = spread;
    p.Year = static_cast<Int16>(year);
    p.PerYear = static_cast<Int16>(perYear);
    p.Month = static_cast<Int16>(perYear ? 12 / perYear : 0);
    return p;
}

} // namespace

class TestPrintJob : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noDefaultPrinterOffersThePrintDialog();
    void outcomes_data();
    void outcomes();
    void rulesPrintAtHalfAPoint();
    void pdfOnAFullDisk_data();
    void pdfOnAFullDisk();
    void longPlansOnEveryPaper_data();
    void longPlansOnEveryPaper();
    void composingLeavesTheWindowsRunning();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestPrintJob::initTestCase()
{
    kc::testing::DropOffscreenRaiseWarning();
    platform::InstallApplicationFont();
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("IPAPGothic"));
    QVERIFY2(QPrinterInfo::defaultPrinter().isNull(), "this test needs a machine view with no printer");
}

void TestPrintJob::init()
{
    kc::testing::FailOnWarnings();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The print dialog may propose a file in the working folder.
    QVERIFY(QDir::setCurrent(dir_->path()));
}

void TestPrintJob::cleanup()
{
    report::SetPrintDialogHook({});
    QDir::setCurrent(QDir::tempPath());
    dir_.reset();
}

void TestPrintJob::noDefaultPrinterOffersThePrintDialog()
{
    // Answer the real dialog with "cancel" once it shows; give up after 10 s.
    QByteArray seen; // class of the modal window that came up
    QTimer answer;
    answer.setInterval(20);
    int ticks = 0;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen = modal->metaObject()->className();
            if (auto* dialog = qobject_cast<QPrintDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        } else if (++ticks > 500) {
            answer.stop();
            qFatal("no print dialog came up");
        }
    });
    answer.start();

    QWidget owner;
    const report::PrintOutcome outcome = report::PrintTablesOnDefaultPrinter(&owner, kc::testing::WorkedExample());
    answer.stop();

    QCOMPARE(seen, QByteArray("QPrintDialog"));
    QCOMPARE(outcome.status, PrintStatus::Cancelled);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void TestPrintJob::outcomes_data()
{
    QTest::addColumn<CalcDataType>("plan");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QSizeF>("paperMillimetres");
    QTest::addColumn<QString>("file"); // relative to the test's folder
    QTest::addColumn<PrintStatus>("status");
    QTest::addColumn<std::optional<Failure>>("failure");

    const CalcDataType example = kc::testing::WorkedExample();
    CalcDataType noPeriods = example;
    noPeriods.PerYear = 0;
    CalcDataType tooManyPeriods = example;
    tooManyPeriods.Year = 3000;
    const QSizeF a4(210, 297);
    const QString pdf = QStringLiteral("page.pdf");

    QTest::newRow("PDF file chosen -> printed")
        << example << true << a4 << pdf << PrintStatus::Printed << std::optional<Failure>();
    QTest::newRow("dialog cancelled -> nothing")
        << example << false << a4 << pdf << PrintStatus::Cancelled << std::optional<Failure>();
    QTest::newRow("PerYear 0 -> division by zero, nothing printed")
        << noPeriods << true << a4 << pdf << PrintStatus::CalcFailed << std::optional(Failure::DivisionByZero);
    QTest::newRow("PerYear x Year beyond 16 bits -> overflow, nothing printed")
        << tooManyPeriods << true << a4 << pdf << PrintStatus::CalcFailed << std::optional(Failure::Overflow);
    QTest::newRow("paper of 30 x 30 mm -> page too small, nothing printed")
        << example << true << QSizeF(30, 30) << pdf << PrintStatus::PageTooSmall << std::optional<Failure>();
    // Cells of 20 characters need less than 6 points on A5.
    QTest::newRow("A5, cells wider than 6 points can hold -> page too small, nothing printed")
        << plan(2147483647, 0.1, 99, 12) << true << QSizeF(148, 210) << pdf << PrintStatus::PageTooSmall
        << std::optional<Failure>();
    QTest::newRow("file in a missing folder -> not saved")
        << example << true << a4 << QStringLiteral("missing/page.pdf") << PrintStatus::NotSaved
        << std::optional<Failure>();
}

void TestPrintJob::outcomes()
{
    QFETCH(CalcDataType, plan);
    QFETCH(bool, accept);
    QFETCH(QSizeF, paperMillimetres);
    QFETCH(QString, file);
    QFETCH(PrintStatus, status);
    QFETCH(std::optional<Failure>, failure);

    const QString path = dir_->filePath(file);
    int asked = 0;
    QRectF area; // printable area in millimetres, as the printer was set up
    report::SetPrintDialogHook([&](QPrinter& printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(paperMillimetres, QPageSize::Millimeter));
        area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
        return accept;
    });
    const report::PrintOutcome outcome = report::PrintTablesOnDefaultPrinter(nullptr, plan);

    QCOMPARE(asked, 1);
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.error.has_value(), failure.has_value());
    if (failure)
        QCOMPARE(outcome.error->kind(), *failure);
    if (status == PrintStatus::NotSaved) {
        QCOMPARE(outcome.printer, path);
        QCOMPARE(outcome.save.path, path);
        QCOMPARE(outcome.save.failed, platform::SaveStep::Open);
    }

    if (status == PrintStatus::PageTooSmall) {
        // The user reads which value does not fit on which paper.
        QVERIFY(!outcome.paper.isEmpty());
        if (paperMillimetres == QSizeF(148, 210))
            QCOMPARE(outcome.misfit, u"3.40902666831139E+17"_s);
    }
    if (status != PrintStatus::Printed) {
        QVERIFY(!QFileInfo::exists(path));
        return;
    }
    const PdfFacts pdf = ReadPdf(path);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages, 1);
    QVERIFY(qAbs(pdf.pageSize.width() - A4Points().width()) < 1);
    QVERIFY(qAbs(pdf.pageSize.height() - A4Points().height()) < 1);
    for (const QString& text : WorkedExampleTexts())
        QVERIFY2(pdf.text.contains(text), qPrintable(text));
    QVERIFY2(pdf.fonts.contains(QStringLiteral("IPAPGothic")), qPrintable(pdf.fonts));

    // Twips land where they belong, from the printable area's corner: the
    // title at (0.4 × 0.95 × PW, 50), the first heading at (0, 250).
    const auto topLeft = [&](const QString& word) {
        for (const auto& [text, point] : pdf.words)
            if (text == word)
                return point;
        return QPointF(-1, -1);
    };
    const double pointsPerMillimetre = 72 / 25.4;
    const double PW = std::nearbyint(area.width() * pointsPerMillimetre * 20);
    const QPointF corner = area.topLeft() * pointsPerMillimetre;
    const QPointF title = topLeft(QStringLiteral("一覧表")) - corner;
    const QPointF heading = topLeft(QStringLiteral("(縦軸)円ずつ")) - corner;
    const double twip = 1.0 / 20;
    QVERIFY2(qAbs(title.x() - 0.4 * 0.95 * PW / 20) < twip && qAbs(title.y() - 50.0 / 20) < twip,
             qPrintable(QStringLiteral("%1, %2").arg(title.x()).arg(title.y())));
    QVERIFY2(qAbs(heading.x()) < twip && qAbs(heading.y() - 250.0 / 20) < twip,
             qPrintable(QStringLiteral("%1, %2").arg(heading.x()).arg(heading.y())));
}

void TestPrintJob::rulesPrintAtHalfAPoint()
{
    // A rule and a box on a margin-free page, rendered at 300 dpi: each rule
    // must show as a dark band about 0.5 pt (2 pixels) wide, centred where the
    // twips put it. A hairline renders as nothing darker than light grey.
    const QString path = dir_->filePath(QStringLiteral("rules.pdf"));
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        platform::PrinterSurface surface(writer);
        surface.Line(1440, 1440, 4320, 1440);      // 1 in down, 1 in to 3 in across
        surface.Rectangle(1440, 2880, 4320, 4320); // its left side at 1 in
        surface.EndDoc();
    }
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), path, dir_->filePath(QStringLiteral("rules"))});
    QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
    const QImage page(dir_->filePath(QStringLiteral("rules.png")));
    QVERIFY(!page.isNull());

    // Dark pixels across a rule, and where their middle lies (pixels).
    const auto across = [&](bool horizontal, int along, int from, int to) {
        int dark = 0;
        double sum = 0;
        for (int i = from; i <= to; ++i) {
            const int value = qGray(horizontal ? page.pixel(along, i) : page.pixel(i, along));
            if (value < 128) {
                ++dark;
                sum += i;
            }
        }
        return std::pair(dark, dark ? sum / dark : -1.0);
    };
    const auto [lineDark, lineMiddle] = across(true, 600, 280, 320);
    QVERIFY2(lineDark >= 1 && lineDark <= 3, qPrintable(QString::number(lineDark)));
    QVERIFY2(qAbs(lineMiddle - 300) <= 1.5, qPrintable(QString::number(lineMiddle)));
    const auto [sideDark, sideMiddle] = across(false, 750, 280, 320);
    QVERIFY2(sideDark >= 1 && sideDark <= 3, qPrintable(QString::number(sideDark)));
    QVERIFY2(qAbs(sideMiddle - 300) <= 1.5, qPrintable(QString::number(sideMiddle)));
}

void TestPrintJob::pdfOnAFullDisk_data()
{
    QTest::addColumn<bool>("tmpfs"); // else a full disk injected below the save code
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<qint64>("room");

    for (const bool tmpfs : {true, false}) {
        const char* where = tmpfs ? "tmpfs" : "injected";
        QTest::addRow("%s: new file, 4 KiB free", where) << tmpfs << QByteArray() << qint64{4096};
        QTest::addRow("%s: over an old PDF, 4 KiB free", where) << tmpfs << QByteArray("%PDF-1.4 old") << qint64{4096};
        QTest::addRow("%s: over an old PDF, no byte free", where) << tmpfs << QByteArray("%PDF-1.4 old") << qint64{0};
    }
}

// PDF ファイルに出力 on a disk that fills up: the PDF is whole or not there,
// an old one stays whole, and the outcome says what failed where.
void TestPrintJob::pdfOnAFullDisk()
{
    QFETCH(bool, tmpfs);
    QFETCH(QByteArray, old);
    QFETCH(qint64, room);

    testing::FullDisk disk(tmpfs);
    QVERIFY(disk.valid());
    const QString path = disk.filePath(QStringLiteral("一覧表.pdf"));
    if (!old.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    }
    QVERIFY(disk.fill(room));
    report::SetPrintDialogHook([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
    const report::PrintOutcome outcome = report::PrintTablesOnDefaultPrinter(nullptr, kc::testing::WorkedExample());
    platform::SetWriteHook({});

    QCOMPARE(outcome.status, PrintStatus::NotSaved);
    QCOMPARE(outcome.printer, path);
    QCOMPARE(outcome.save.failed, platform::SaveStep::Write);
    QCOMPARE(outcome.save.error, ENOSPC);
    QCOMPARE(outcome.save.hadOldFile, !old.isEmpty());
    if (old.isEmpty()) {
        QCOMPARE(disk.entries(), QStringList());
    } else {
        QCOMPARE(disk.entries(), QStringList{QStringLiteral("一覧表.pdf")});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }
}

// Long plans on the papers users print on, with and without the printer's
// margins, measured in the printed font: the page composes and passes the
// page check (no rule across a text, no text out of its frame), or it is
// refused naming the value that the smallest font cannot hold.
void TestPrintJob::longPlansOnEveryPaper_data()
{
    QTest::addColumn<CalcDataType>("plan");
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<bool>("margins");
    QTest::addColumn<QString>("misfit"); // empty: the page prints

    // On A5 the cells are narrowest: 20-character values need less than 6 points there.
    const struct {
        const char* name;
        CalcDataType plan;
        QString a5Misfit;
        QString a5MarginsMisfit;
    } plans[] = {
        {"worked example", kc::testing::WorkedExample(), {}, {}},
        {"30000 a month, 5 %, 40 years", plan(30000, 0.05, 40, 12), {}, {}},
        {"10000 a year, 0.01 %, 32767 years", plan(10000, 0.0001, 32767, 1), u"3.12628071362816E+16"_s,
         u"3.12628071362816E+16"_s},
        {"10000 a year, 7144 %, 1 year", plan(10000, 71.44, 1, 1), {}, {}},
        {"10000 a year, 7144 %, 3 years", plan(10000, 71.44, 3, 1), u"6.23543664248342E+15"_s,
         u"6.23543664248342E+15"_s},
        {"10-digit installment, 10 %, 99 years", plan(2147483647, 0.1, 99, 12), u"3.40902666831139E+17"_s,
         u"3.40902666831139E+17"_s},
        {"10-digit installment, rate of 14 digits", plan(9999999999, 0.123456789012345, 30, 12),
         u"4.86735979320544E+15"_s, u"4.86735979320544E+15"_s},
        // A rate head of 17 characters fits A5 only without margins.
        {"15-digit installment with decimals",
         plan(12345678901.2345, 0.0123456789012345, 3, 12),
         {},
         u"0.617283945061725"_s},
    };
    const struct {
        const char* name;
        QPageSize::PageSizeId id;
    } papers[] = {{"A4", QPageSize::A4}, {"Letter", QPageSize::Letter}, {"A5", QPageSize::A5}};
    for (const auto& p : plans)
        for (const auto& paper : papers)
            for (const bool margins : {false, true})
                QTest::addRow("%s, %s%s", p.name, paper.name, margins ? ", margins" : "")
                    << p.plan << paper.id << margins
                    << (paper.id != QPageSize::A5 ? QString()
                            : margins             ? p.a5MarginsMisfit
                                                  : p.a5Misfit);
}

void TestPrintJob::longPlansOnEveryPaper()
{
    QFETCH(CalcDataType, plan);
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(bool, margins);
    QFETCH(QString, misfit);

    const QString path = dir_->filePath(QStringLiteral("long.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(paper));
    if (!margins)
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    platform::PrinterSurface printer(writer);
    QString tooWide;
    std::optional<platform::RecordingSurface> page;
    try {
        page = report::ComposePage(printer, plan, &tooWide);
    } catch (const CalcError& error) {
        QFAIL(error.what());
    }
    QCOMPARE(tooWide, misfit);
    QCOMPARE(page.has_value(), misfit.isEmpty());
    if (!page)
        return;
    QVERIFY(report::FitsOnPage(*page));
    QVERIFY(page->TextsClearOfRules());
    // Never below 6 points.
    for (const platform::PrintOp& op : page->Ops())
        if (op.kind == platform::PrintOp::Kind::Text)
            QVERIFY2(op.scale * printer.FontPoints() >= 6 - 1e-6, qPrintable(op.text));
    // On paper, every value reads back whole, the smaller ones too.
    page->ReplayOnto(printer);
    QVERIFY(printer.Finished());
    const PdfFacts pdf = ReadPdf(path);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages, 1);
    for (const platform::PrintOp& op : page->Ops())
        if (op.kind == platform::PrintOp::Kind::Text)
            QVERIFY2(pdf.text.contains(QString(op.text).remove(u' ')), qPrintable(op.text));
    if (qEnvironmentVariableIsSet("KC_KEEP_PAGES"))
        QFile::copy(path,
                    qEnvironmentVariable("KC_KEEP_PAGES") + u'/' + QString::fromUtf8(QTest::currentDataTag()) +
                        u".pdf"_s);
}

// The document is composed while the user-interface thread goes on with its
// events: here the composer waits for a timer of that thread, which would
// never fire (and the page never be composed) were it composed on that thread.
void TestPrintJob::composingLeavesTheWindowsRunning()
{
    const QString path = dir_->filePath(QStringLiteral("page.pdf"));
    report::SetPrintDialogHook([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
    std::promise<void> timerFired;
    std::shared_future<void> fired = timerFired.get_future().share();
    QThread* composedOn = nullptr;
    const report::Composer compose = [&](const platform::PrintSurface& printer) {
        composedOn = QThread::currentThread();
        std::optional<platform::RecordingSurface> page;
        if (fired.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            return page; // no timer ran meanwhile
        page.emplace(printer.PageWidth(), printer.PageHeight(), printer.LineHeight(),
                     [&printer](const QString& text) { return printer.TextWidth(text); });
        page->PrintLineAt(0, 0, QStringLiteral("一覧表"));
        page->EndDoc();
        return page;
    };
    QTimer::singleShot(0, this, [&] { timerFired.set_value(); });
    const report::PrintOutcome outcome = report::PrintOnDefaultPrinter(nullptr, QStringLiteral("一覧表"), compose);

    QCOMPARE(outcome.status, PrintStatus::Printed);
    QVERIFY(composedOn && composedOn != QThread::currentThread());
    const PdfFacts pdf = ReadPdf(path);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QVERIFY(pdf.text.contains(QStringLiteral("一覧表")));
}

QTEST_MAIN(TestPrintJob)
#include "tst_printjob.moc"
