// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frmGrowth.h"

#include "AppIcon.h"
#include "Controls.h"
#include "FailureText.h"
#include "GrowthChartView.h"
#include "GrowthModel.h"
#include "GrowthPage.h"
#include "GrowthTexts.h"
#include "MessageBox.h"
#include "Numbers.h"
#include "PrintControl.h"
#include "SingleWindow.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace kc::forms {

namespace {

frmGrowth::SavePathHook& savePathHook()
{
    static frmGrowth::SavePathHook hook;
    return hook;
}

QString years(std::int64_t halves)
{
    return QString::fromStdString(YearsText(halves));
}

QString planText(const GrowthPlan& plan)
{
    const QString installment = QString::fromStdString(GroupDigits(DoubleText(plan.Installment())));
    return QStringLiteral("積立額 %1円（年%2回）・年利 %3%・%4年")
        .arg(installment)
        .arg(plan.PerYear)
        .arg(QString::fromStdString(DoubleText(plan.YearlyPercent)))
        .arg(years(plan.YearHalves));
}

QLabel* figureLabel(QWidget* parent, const char* name)
{
    QLabel* label = MakeLabel(parent, name, QString());
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

QString GrowthEndText(const GrowthSchedule& schedule)
{
    const std::size_t shown = schedule.Rows.size();
    const QString upTo =
        shown == 0 ? QString() : QStringLiteral("%1年目までを示します。").arg(years(schedule.Rows.back().YearHalves));
    switch (schedule.End) {
    case GrowthEnd::Complete: return {};
    case GrowthEnd::NoYears: return QStringLiteral("年数が0年以下のため、年ごとの推移はありません。");
    case GrowthEnd::NoPeriods: return QStringLiteral("年間の積立回数が0回のため、推移を計算できません。");
    case GrowthEnd::BeyondRange:
        if (shown == 0)
            return QStringLiteral("1年目から金額が扱える範囲を超えるため、推移を示せません。");
        return QStringLiteral("%1年目の金額が扱える範囲を超えるため、%2").arg(years(schedule.EndYearHalves), upTo);
    case GrowthEnd::NoResult:
        if (shown == 0)
            return QStringLiteral("この年利では金額が求まらないため、推移を示せません。");
        return QStringLiteral("%1年目はこの年利では金額が求まらないため、%2").arg(years(schedule.EndYearHalves), upTo);
    }
    return {};
}

void frmGrowth::ShowModal(QWidget* owner, const GrowthPlan& plan)
{
    const bool open = Current();
    frmGrowth* window = Open(owner, plan);
    if (!open)
        WaitUntilGone(window);
}

frmGrowth* frmGrowth::Open(QWidget* owner, const GrowthPlan& plan)
{
    return SingleWindow<frmGrowth>::Show([owner, &plan] {
        auto* window = new frmGrowth(owner, plan);
        window->setWindowModality(Qt::ApplicationModal);
        return window;
    });
}

frmGrowth* frmGrowth::Current()
{
    return SingleWindow<frmGrowth>::Current();
}

void frmGrowth::SetSavePathHook(SavePathHook hook)
{
    savePathHook() = std::move(hook);
}

frmGrowth::frmGrowth(QWidget* owner, const GrowthPlan& plan) : QDialog(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmGrowth"));
    setWindowTitle(QStringLiteral("推移"));
    setWindowIcon(resources::AppIcon());
    setSizeGripEnabled(true);

    model_ = new GrowthModel(BuildGrowth(plan), this);
    const GrowthSchedule& schedule = model_->schedule();

    lblPlan = MakeLabel(this, "lblPlan", planText(plan));
    const report::GrowthFigures shown = report::FiguresOf(schedule);
    auto* principalHead = MakeLabel(this, "lblPrincipalHead", shown.heads[0]);
    auto* gainsHead = MakeLabel(this, "lblGainsHead", shown.heads[1]);
    auto* balanceHead = MakeLabel(this, "lblBalanceHead", shown.heads[2]);
    lblPrincipal = figureLabel(this, "lblPrincipal");
    lblGains = figureLabel(this, "lblGains");
    lblBalance = figureLabel(this, "lblBalance");
    lblPrincipal->setText(shown.values[0]);
    lblGains->setText(shown.values[1]);
    lblBalance->setText(shown.values[2]);
    lblConvention = MakeLabel(this, "lblConvention",
                              QStringLiteral("積立ごとに「年利 ÷ 年間の積立回数」の利率で複利、積立は各期の末。"
                                             "金額は1円未満を最も近い円に丸めています。"));
    lblEnd = MakeLabel(this, "lblEnd", GrowthEndText(schedule));
    lblEnd->setVisible(!lblEnd->text().isEmpty());

    chartGrowth = new GrowthChartView(model_->schedule(), this);

    tblGrowth = new QTableView(this);
    tblGrowth->setObjectName(QStringLiteral("tblGrowth"));
    tblGrowth->setAccessibleName(QStringLiteral("年ごとの推移の表"));
    tblGrowth->setModel(model_);
    tblGrowth->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblGrowth->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tblGrowth->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblGrowth->setWordWrap(false);
    tblGrowth->setTextElideMode(Qt::ElideNone);
    tblGrowth->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblGrowth->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tblGrowth->verticalHeader()->hide();
    tblGrowth->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblGrowth->verticalHeader()->setDefaultSectionSize(tblGrowth->fontMetrics().height() + 6);
    tblGrowth->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblGrowth->horizontalHeader()->setStretchLastSection(false);
    tblGrowth->horizontalHeader()->setHighlightSections(false);
    auto* copy = new QAction(QStringLiteral("コピー"), tblGrowth);
    copy->setObjectName(QStringLiteral("actCopy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    tblGrowth->addAction(copy);
    tblGrowth->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, &frmGrowth::CopySelection);
    fitTableColumns();

    cmdCsv = MakeButton(this, "cmdCsv", QStringLiteral("CSV で保存"));
    cmdPrint = MakeButton(this, "cmdPrint", QStringLiteral("印刷"));
    cmdClose = MakeButton(this, "cmdClose", QStringLiteral("閉じる"));
    cmdCsv->setEnabled(!schedule.Rows.empty());
    cmdPrint->setEnabled(!schedule.Rows.empty());
    connect(cmdCsv, &QPushButton::clicked, this, &frmGrowth::cmdCsv_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmGrowth::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(32);
    figures->addWidget(principalHead, 0, 0);
    figures->addWidget(gainsHead, 0, 1);
    figures->addWidget(balanceHead, 0, 2);
    figures->addWidget(lblPrincipal, 1, 0);
    figures->addWidget(lblGains, 1, 1);
    figures->addWidget(lblBalance, 1, 2);
    figures->setColumnStretch(3, 1);

    auto* body = new QHBoxLayout;
    body->addWidget(chartGrowth, 1);
    body->addWidget(tblGrowth, 0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCsv);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPlan);
    layout->addLayout(figures);
    layout->addWidget(lblConvention);
    layout->addWidget(lblEnd);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    tblGrowth->setFocus();
    if (!schedule.Rows.empty())
        tblGrowth->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
}

const GrowthSchedule& frmGrowth::Schedule() const
{
    return model_->schedule();
}

// Every column as wide as its widest text: the digits of a font may differ
// in width, so the pattern is measured in the widest one.
void frmGrowth::fitTableColumns()
{
    const QFontMetrics cells = tblGrowth->fontMetrics();
    const QFontMetrics heads = tblGrowth->horizontalHeader()->fontMetrics();
    const QChar widestDigit =
        report::WidestDigit([&cells](const QString& text) { return cells.horizontalAdvance(text); });
    const int padding = 2 * tblGrowth->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tblGrowth) + 12;
    int total = 0;
    for (int c = 0; c < report::GrowthColumns; ++c) {
        const int width =
            std::max(cells.horizontalAdvance(report::GrowthWidestText(model_->schedule(), c, widestDigit)),
                     heads.horizontalAdvance(report::GrowthHead(c))) +
            padding;
        tblGrowth->setColumnWidth(c, width);
        total += width;
    }
    const int frame = 2 * tblGrowth->frameWidth();
    tblGrowth->setFixedWidth(total + frame + tblGrowth->verticalScrollBar()->sizeHint().width());
}

QStringList frmGrowth::plainLines(const QList<int>& rows, QChar separator) const
{
    QStringList heads;
    for (int c = 0; c < report::GrowthColumns; ++c)
        heads << report::GrowthHead(c);
    QStringList lines{heads.join(separator)};
    lines.reserve(rows.size() + 1);
    for (int r : rows) {
        QStringList fields;
        for (int c = 0; c < report::GrowthColumns; ++c)
            fields << report::GrowthPlainText(Schedule().Rows[static_cast<std::size_t>(r)], c);
        lines << fields.join(separator);
    }
    return lines;
}

QString frmGrowth::SelectedText() const
{
    QList<int> rows;
    for (const QModelIndex& index : tblGrowth->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        for (int r = 0; r < model_->rowCount(); ++r)
            rows << r;
    return plainLines(rows, QLatin1Char('\t')).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void frmGrowth::CopySelection()
{
    QGuiApplication::clipboard()->setText(SelectedText());
}

QByteArray frmGrowth::CsvBytes() const
{
    QList<int> rows(model_->rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    const QString crlf = QStringLiteral("\r\n");
    return QByteArray("\xEF\xBB\xBF") + (plainLines(rows, QLatin1Char(',')).join(crlf) + crlf).toUtf8();
}

void frmGrowth::cmdCsv_Click()
{
    const QString suggested = QDir::home().filePath(QStringLiteral("積立の推移.csv"));
    const QString path = savePathHook() ? savePathHook()(suggested)
                                        : QFileDialog::getSaveFileName(this, QStringLiteral("CSV で保存"), suggested,
                                                                       QStringLiteral("CSV ファイル (*.csv)"));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(CsvBytes()) >= 0 && file.commit())
        return;
    platform::ShowWarning(this, QStringLiteral("保存エラー"),
                          QStringLiteral("「%1」に保存できませんでした。\n%2").arg(path, file.errorString()));
}

void frmGrowth::cmdPrint_Click()
{
    const report::GrowthPageTexts texts{lblPlan->text(), lblConvention->text(), lblEnd->text()};
    // The window may be closed while the print service is waited for.
    const QPointer<frmGrowth> self(this);
    WithPrintControlHeld(cmdPrint, [&] {
        const report::PrintOutcome outcome = report::PrintGrowthOnDefaultPrinter(this, Schedule(), texts);
        ShowPrintOutcome(self.data(), outcome, QStringLiteral("推移"));
    });
}

} // namespace kc::forms
