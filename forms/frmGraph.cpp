// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frmGraph.h"

#include "AppIcon.h"
#include "Controls.h"
#include "FailureText.h"
#include "FileFolders.h"
#include "FlexGrid.h"
#include "GrowthExport.h"
#include "MenuBarKeys.h"
#include "PrintControl.h"
#include "PrintJob.h"
#include "SingleWindow.h"
#include "Tables.h"
#include "Twips.h"
#include "WindowAccessibility.h"
#include "WindowKeys.h"
#include "frmGrowth.h"

#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>

namespace kc::forms {

namespace {

using platform::ControlPlace;

constexpr platform::TwipsRect windowPlace{2565, 1785, 7875, 6615};
constexpr int GridWidth = 5655;

constexpr ControlPlace controlPlaces[] = {
    {"Label1", {120, 120, 1455, 255}},
    {"Label4", {1800, 120, 495, 180}},
    {"MSFlexGrid1", {240, 360, GridWidth, 1935}},
    {"Label7", {6000, 480, 1335, 495}},
    {"Label2", {120, 2520, 1335, 255}},
    {"Label5", {1680, 2520, 495, 180}},
    {"MSFlexGrid2", {240, 2760, GridWidth, 1695}},
    // 375 twips would cut the foot of the second line by a pixel; it takes
    // the height of Label7 and Label9 (nothing stands below it).
    {"Label8", {6000, 2760, 1335, 495}},
    {"Label3", {120, 4680, 1455, 255}},
    {"Label6", {1800, 4680, 495, 180}},
    {"MSFlexGrid3", {240, 4920, GridWidth, 1695}},
    {"Label9", {6000, 4920, 1215, 495}},
};

platform::FlexGrid* makeGrid(QWidget* parent, const char* name, const QString& accessibleName)
{
    auto* grid = new platform::FlexGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(accessibleName);
    grid->setRows(6);
    grid->setCols(6);
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    return grid;
}

Quantity quantityOf(WhatIfAxis axis)
{
    switch (axis) {
    case WhatIfAxis::Save: return Quantity::Save;
    case WhatIfAxis::Rate: return Quantity::Spread;
    case WhatIfAxis::Years: return Quantity::Year;
    }
    return Quantity::None;
}

// A number as a screen reader reads it: "年数 20年", or "1552822円" for an amount.
QString spokenNumber(Quantity quantity, const QString& number, bool named)
{
    const QString withUnit = number + QuantityUnit(quantity);
    return named ? QuantityName(quantity) + QLatin1Char(' ') + withUnit : withUnit;
}

// The cells are written where they stand: the current cell moves once, to
// the first value, so that a screen reader hears nothing while the grid fills.
void fillGrid(platform::FlexGrid* grid, const HyouTable& table, WhatIfAxes axes)
{
    const auto fill = [grid](int r, int c, const QString& text, const QString& spoken) {
        grid->setAccessibleTextAt(r, c, spoken);
        grid->setTextAt(r, c, text);
    };
    for (int r = 1; r <= 5; ++r) {
        const QString text = QString::fromStdString(HeadText(table.RowHead[r - 1]));
        fill(r, 0, text, spokenNumber(quantityOf(axes.Rows), text, true));
    }
    for (int c = 1; c <= 5; ++c) {
        const QString text = QString::fromStdString(HeadText(table.ColHead[c - 1]));
        fill(0, c, text, spokenNumber(quantityOf(axes.Columns), text, true));
    }
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 5; ++c) {
            const QString text = QString::fromStdString(DoubleText(table.Cell[r - 1][c - 1]));
            fill(r, c, text, spokenNumber(Quantity::Remoney, text, false));
        }
    }
    // The first value, so that Enter at once opens a plan the user has heard.
    grid->setCurrent(1, 1);
    // What the table holds and along which axes, after its name.
    grid->setAccessibleDescription(QString::fromStdString(table.FixedText) + QStringLiteral("。") +
                                   QString::fromStdString(table.AxisText).replace(QLatin1Char('\r'), u'、'));
}

// Auto-size on one line: the left and top stay, the size follows the text.
void setFixedCaption(QLabel* label, const std::string& text)
{
    label->setText(QString::fromStdString(text));
    label->adjustSize();
}

// The lone CR between the two axis lines breaks the line on screen.
void setAxisCaption(QLabel* label, const std::string& text)
{
    label->setText(QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

} // namespace

void frmGraph::ShowModal(QWidget* owner, const CalcDataType& plan)
{
    const bool open = Current();
    frmGraph* window = Open(owner, plan);
    // 終了 may delete the owner too: nothing may follow the wait.
    if (!open && window)
        WaitUntilGone(window);
}

frmGraph* frmGraph::Open(QWidget* owner, const CalcDataType& plan)
{
    return SingleWindow<frmGraph>::Show([owner, &plan]() -> frmGraph* {
        auto* window = new frmGraph(owner, plan);
        if (!window->Form_Load()) {
            delete window;
            return nullptr;
        }
        window->setWindowModality(Qt::ApplicationModal);
        return window;
    });
}

frmGraph* frmGraph::Current()
{
    return SingleWindow<frmGraph>::Current();
}

frmGraph::frmGraph(QWidget* owner, const CalcDataType& plan) : QMainWindow(owner), plan_(plan)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmGraph"));
    platform::SetAccessibleWindowRole(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("一覧表"));
    setWindowIcon(resources::AppIcon());

    mnuPrint = MakeMenuEntry(menuBar(), "mnuPrint", QStringLiteral("印刷"));
    mnuEnd = MakeMenuEntry(menuBar(), "mnuEnd", QStringLiteral("終了"));
    mnuGrowth = MakeMenuEntry(menuBar(), "mnuGrowth", QStringLiteral("推移"));
    mnuPdf = MakeMenuEntry(menuBar(), "mnuPdf", QStringLiteral("PDFで保存"));
    platform::SetUpMenuBarKeys(menuBar());

    // The client scrolls only when the screen cannot hold the whole window.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("scroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    // Not a stop of the Tab cycle: it has no name and shows no focus.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(false);
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("client"));
    scroller->setWidget(client);
    setCentralWidget(scroller);
    client_ = client;

    // The grids first: they are the only controls that take the focus, in this order.
    MSFlexGrid1 = makeGrid(client, "MSFlexGrid1", QStringLiteral("金利一定の場合の一覧表"));
    MSFlexGrid2 = makeGrid(client, "MSFlexGrid2", QStringLiteral("年数一定の場合の一覧表"));
    MSFlexGrid3 = makeGrid(client, "MSFlexGrid3", QStringLiteral("積立額一定の場合の一覧表"));
    Label1 = MakeLabel(client, "Label1", QStringLiteral("金利一定の場合"));
    Label2 = MakeLabel(client, "Label2", QStringLiteral("年数一定の場合"));
    Label3 = MakeLabel(client, "Label3", QStringLiteral("積立額一定の場合"));
    Label4 = MakeLabel(client, "Label4", QString());
    Label5 = MakeLabel(client, "Label5", QString());
    Label6 = MakeLabel(client, "Label6", QString());
    Label7 = MakeLabel(client, "Label7", QString());
    Label8 = MakeLabel(client, "Label8", QString());
    Label9 = MakeLabel(client, "Label9", QString());

    platform::PlaceControls(client, controlPlaces);
    platform::PlaceWindow(this, client, windowPlace);

    connect(mnuPrint, &QAction::triggered, this, &frmGraph::mnuPrint_Click);
    connect(mnuEnd, &QAction::triggered, this, &frmGraph::mnuEnd_Click);
    connect(mnuGrowth, &QAction::triggered, this, &frmGraph::mnuGrowth_Click);
    connect(mnuPdf, &QAction::triggered, this, &frmGraph::mnuPdf_Click);
    const platform::FlexGrid* grids[] = {MSFlexGrid1, MSFlexGrid2, MSFlexGrid3};
    for (const WhatIfTable table : WhatIfTables)
        connect(grids[static_cast<std::size_t>(table)], &QTableWidget::cellActivated, this,
                [this, table](int row, int col) { ShowCellGrowth(table, row, col); });

    platform::ShowFocusFromStart(this);
    MSFlexGrid1->setFocus();
}

bool frmGraph::Form_Load()
{
    std::array<HyouTable, 3> tables;
    try {
        tables = BuildTables(plan_);
    } catch (const CalcError& error) {
        ShowTablesError(parentWidget(), error);
        return false;
    }
    platform::FlexGrid* const grids[] = {MSFlexGrid1, MSFlexGrid2, MSFlexGrid3};
    for (const WhatIfTable table : WhatIfTables) {
        const auto i = static_cast<std::size_t>(table);
        fillGrid(grids[i], tables[i], AxesOf(table));
    }
    setFixedCaption(Label4, tables[0].FixedText);
    setFixedCaption(Label5, tables[1].FixedText);
    setFixedCaption(Label6, tables[2].FixedText);
    setAxisCaption(Label7, tables[0].AxisText);
    setAxisCaption(Label8, tables[1].AxisText);
    setAxisCaption(Label9, tables[2].AxisText);
    FitContents();
    // A new font lays the window out again from its places: the texts are
    // measured again.
    platform::WhenLaidOutAgain(client_, [this] { FitContents(); });
    return true;
}

void frmGraph::FitContents()
{
    // Columns as wide as their texts, fixed-value lines as long as theirs.
    const QList<platform::FlexGrid*> grids{MSFlexGrid1, MSFlexGrid2, MSFlexGrid3};
    for (platform::FlexGrid* grid : grids)
        grid->fitColumns();
    for (QLabel* label : {Label4, Label5, Label6})
        label->adjustSize();

    // The grids keep the layout's width while their texts fit; else all three
    // take the widest one's width (one column of grids), the axis notes and
    // the window moving right with them.
    const int layoutWidth = platform::TwipsToPixels(client_, {0, 0, GridWidth, 0}).width();
    int widest = layoutWidth;
    for (platform::FlexGrid* grid : grids)
        widest = std::max(widest, grid->width());
    const int extra =
        platform::WidenColumn({MSFlexGrid1, MSFlexGrid2, MSFlexGrid3}, layoutWidth, widest, {Label7, Label8, Label9});
    // A grid that grew now has spare width for its value columns.
    if (extra > 0)
        for (platform::FlexGrid* grid : grids)
            grid->fitColumns();
    // The window also holds the fixed-value lines, however long they grow.
    int right = client_->width() + extra;
    const int margin = platform::TwipsToPixels(client_, {0, 0, 120, 0}).width();
    for (QLabel* label : {Label4, Label5, Label6})
        right = std::max(right, label->x() + label->width() + margin);
    if (right != client_->width())
        platform::ResizeClient(this, client_, QSize(right, client_->height()));
}

void frmGraph::mnuPrint_Click()
{
    // The window may be closed while the print service is waited for.
    const QPointer<frmGraph> self(this);
    WithPrintControlHeld(mnuPrint, [&] {
        const report::PrintOutcome outcome = report::PrintTablesOnDefaultPrinter(this, plan_);
        ShowPrintOutcome(self.data(), outcome);
    });
}

void frmGraph::mnuEnd_Click()
{
    QPointer<QWidget> owner = parentWidget();
    close();
    if (owner)
        owner->close();
}

void frmGraph::mnuPdf_Click()
{
    const QString name = QStringLiteral("積立の一覧表.pdf");
    const QString path = AskSaveFile(this, QStringLiteral("PDFで保存"), QDir(LastFolder()).filePath(name),
                                     {QStringLiteral("PDF ファイル (*.pdf)")});
    if (path.isEmpty())
        return;
    const QPointer<frmGraph> self(this);
    ShowPrintOutcome(self.data(), report::SaveTablesPdf(path, plan_));
}

void frmGraph::mnuGrowth_Click()
{
    frmGrowth::ShowModal(this, GrowthPlanOf(plan_));
}

// Double-click or Enter on a what-if cell shows the growth of that cell's
// plan; the head cells stand for no plan.
void frmGraph::ShowCellGrowth(WhatIfTable table, int row, int col)
{
    if (row >= 1 && col >= 1)
        frmGrowth::ShowModal(this, WhatIfPlan(plan_, table, row, col));
}

} // namespace kc::forms
