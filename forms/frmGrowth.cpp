// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frmGrowth.h"

#include "AppIcon.h"
#include "Controls.h"
#include "FailureText.h"
#include "FlexGrid.h"
#include "GrowthChartView.h"
#include "GrowthModel.h"
#include "GrowthPage.h"
#include "GrowthTexts.h"
#include "MessageBox.h"
#include "Numbers.h"
#include "PrintControl.h"
#include "SaveFile.h"
#include "SingleWindow.h"
#include "Twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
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

// A CSV field: quoted where it holds a separator, a quote or a line end.
QString csvField(const QString& text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); }))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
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
    // The focus goes back where it was: a menu bar's entry that opened the
    // view would otherwise keep it, showing nowhere.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    frmGrowth* window = Open(owner, plan);
    if (open)
        return;
    WaitUntilGone(window);
    if (focused && focused->isVisible() && !qobject_cast<QMenuBar*>(focused.data()))
        focused->setFocus(Qt::OtherFocusReason);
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

frmGrowth::frmGrowth(QWidget* owner, const GrowthPlan& plan) : QDialog(owner), plan_(plan)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmGrowth"));
    setWindowTitle(QStringLiteral("推移"));
    setWindowIcon(resources::AppIcon());
    setSizeGripEnabled(true);

    model_ = new GrowthModel(BuildGrowth(plan), this);
    const GrowthSchedule& schedule = model_->schedule();

    lblPlan = MakeLabel(this, "lblPlan", planText(plan));
    // Each head made just before its value: screen readers go through the
    // window in the order of its children, and hear each figure as a pair.
    const report::GrowthFigures shown = report::FiguresOf(schedule);
    QLabel* heads[3];
    QLabel** values[] = {&lblPrincipal, &lblGains, &lblBalance};
    const char* headNames[] = {"lblPrincipalHead", "lblGainsHead", "lblBalanceHead"};
    const char* valueNames[] = {"lblPrincipal", "lblGains", "lblBalance"};
    for (int i = 0; i < 3; ++i) {
        heads[i] = MakeLabel(this, headNames[i], shown.heads[i]);
        QLabel* value = figureLabel(this, valueNames[i]);
        value->setText(shown.values[i]);
        value->setAccessibleName(shown.heads[i] + u' ' + shown.values[i]);
        heads[i]->setBuddy(value);
        *values[i] = value;
    }
    lblConvention = MakeLabel(this, "lblConvention",
                              QStringLiteral("積立ごとに「年利 ÷ 年間の積立回数」の利率で複利、積立は各期の末。"
                                             "金額は1円未満を最も近い円に丸めています。"));
    // The sentence wraps: unbroken, it would set the window's least width.
    lblConvention->setWordWrap(true);
    lblPlan->setWordWrap(true);
    lblEnd = MakeLabel(this, "lblEnd", GrowthEndText(schedule));
    lblEnd->setWordWrap(true);
    lblEnd->setVisible(!lblEnd->text().isEmpty());
    if (lblEnd->text().isEmpty())
        lblEnd->setAccessibleName(QStringLiteral("全期間の推移を示しています"));

    chartGrowth = new GrowthChartView(model_->schedule(), this);

    tblGrowth = new QTableView(this);
    tblGrowth->setObjectName(QStringLiteral("tblGrowth"));
    tblGrowth->setAccessibleName(QStringLiteral("年ごとの推移の表"));
    tblGrowth->setModel(model_);
    tblGrowth->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblGrowth->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tblGrowth->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the buttons; the arrows move within the table.
    tblGrowth->setTabKeyNavigation(false);
    platform::UsePaletteGridLines(tblGrowth);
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

    cmdCsv = MakeButton(this, "cmdCsv", QStringLiteral("CSV で保存(&S)"));
    cmdPrint = MakeButton(this, "cmdPrint", QStringLiteral("印刷(&P)"));
    cmdClose = MakeButton(this, "cmdClose", QStringLiteral("閉じる(&C)"));
    // Readers name the buttons by their words; the access key is told apart.
    cmdCsv->setAccessibleName(QStringLiteral("CSV で保存"));
    cmdPrint->setAccessibleName(QStringLiteral("印刷"));
    cmdClose->setAccessibleName(QStringLiteral("閉じる"));
    cmdCsv->setEnabled(!schedule.Rows.empty());
    cmdPrint->setEnabled(!schedule.Rows.empty());
    connect(cmdCsv, &QPushButton::clicked, this, &frmGrowth::cmdCsv_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmGrowth::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Ctrl+S and Ctrl+P as everywhere: they press the buttons, so a disabled
    // button leaves its key doing nothing.
    const auto addKey = [this](const char* name, QKeySequence::StandardKey key, QPushButton* button) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, button, [button] {
            if (button->isEnabled())
                button->click();
        });
    };
    addKey("actSave", QKeySequence::Save, cmdCsv);
    addKey("actPrint", QKeySequence::Print, cmdPrint);

    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(32);
    for (int i = 0; i < 3; ++i) {
        figures->addWidget(heads[i], 0, i);
        figures->addWidget(*values[i], 1, i);
    }
    figures->setColumnStretch(3, 1);

    auto* body = new QHBoxLayout;
    body->addWidget(chartGrowth, 1);
    body->addWidget(tblGrowth, 0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCsv);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);

    // Everything but the buttons scrolls when the screen is smaller than the
    // view wants, so that the window can be made as small as any screen.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(lblPlan);
    contentLayout->addLayout(figures);
    contentLayout->addWidget(lblConvention);
    contentLayout->addWidget(lblEnd);
    contentLayout->addLayout(body, 1);
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("scroller"));
    scroller->setAccessibleName(QStringLiteral("推移"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    scroller->setWidget(content);
    content->setAccessibleName(QStringLiteral("推移の内容"));
    scroller->viewport()->setAccessibleName(QStringLiteral("推移の内容"));
    scroller->horizontalScrollBar()->setAccessibleName(QStringLiteral("横スクロールバー"));
    scroller->verticalScrollBar()->setAccessibleName(QStringLiteral("縦スクロールバー"));
    tblGrowth->verticalScrollBar()->setAccessibleName(QStringLiteral("表の縦スクロールバー"));
    tblGrowth->horizontalScrollBar()->setAccessibleName(QStringLiteral("表の横スクロールバー"));

    // Readers take the children in order: the buttons after what they act on.
    for (QPushButton* button : {cmdCsv, cmdPrint, cmdClose})
        button->raise();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroller, 1);
    layout->addLayout(buttons);

    // The size the view wants, no larger than the screen's available area.
    const QMargins margins = layout->contentsMargins();
    QSize wanted = content->sizeHint() +
        QSize(margins.left() + margins.right(),
              margins.top() + margins.bottom() + layout->spacing() + buttons->sizeHint().height());
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        winId(); // the frame is known once the window system has the window
        const QMargins frame = platform::ExpectedFrame(this);
        const QSize room = screen->availableGeometry().size().shrunkBy(frame);
        if (wanted.width() > room.width() || wanted.height() > room.height())
            wanted += QSize(scroller->verticalScrollBar()->sizeHint().width(),
                            scroller->horizontalScrollBar()->sizeHint().height());
        wanted = wanted.boundedTo(room);
    }
    resize(wanted);
    if (auto* grip = findChild<QSizeGrip*>())
        grip->setAccessibleName(QStringLiteral("大きさの変更"));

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
    // The plan first, in one field of its own, so that a file says which
    // plan it holds and a spreadsheet still reads the table below it.
    const QStringList lines = QStringList{csvField(lblPlan->text())} + plainLines(rows, QLatin1Char(','));
    return QByteArray("\xEF\xBB\xBF") + (lines.join(crlf) + crlf).toUtf8();
}

QString frmGrowth::CsvFileName() const
{
    const QString name = QStringLiteral("積立の推移_%1円_年%2回_年利%3%_%4年")
                             .arg(QString::fromStdString(DoubleText(plan_.Installment())))
                             .arg(plan_.PerYear)
                             .arg(QString::fromStdString(DoubleText(plan_.YearlyPercent)))
                             .arg(years(plan_.YearHalves));
    // Safe on every file system the file may be copied to.
    QString safe;
    for (const QChar c : name)
        safe += c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c) ? QLatin1Char('_') : c;
    return safe + QStringLiteral(".csv");
}

QString WithCsvSuffix(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".csv");
}

void frmGrowth::cmdCsv_Click()
{
    const QString suggested = QDir::home().filePath(CsvFileName());
    QString path;
    if (savePathHook()) {
        path = savePathHook()(suggested);
    } else {
        // The dialog adds the suffix itself, before it asks about replacing
        // a file of that name.
        QFileDialog dialog(this, QStringLiteral("CSV で保存"), suggested, QStringLiteral("CSV ファイル (*.csv)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.selectFile(suggested);
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.selectedFiles().value(0);
    }
    path = WithCsvSuffix(path);
    if (path.isEmpty())
        return;
    ShowSaveError(this, platform::SaveFile(path, CsvBytes()));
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
