// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frmGrowth.h"

#include "FlowLayout.h"

#include "AppIcon.h"
#include "Controls.h"
#include "FailureText.h"
#include "FileFolders.h"
#include "FlexGrid.h"
#include "GrowthChartView.h"
#include "GrowthExport.h"
#include "GrowthHistogramView.h"
#include "GrowthModel.h"
#include "GrowthRiskRunner.h"
#include "GrowthTexts.h"
#include "MessageBox.h"
#include "Numbers.h"
#include "PlanConditions.h"
#include "PlanFiles.h"
#include "PlanKeeper.h"
#include "PrintControl.h"
#include "SaveFile.h"
#include "SingleWindow.h"
#include "Twips.h"
#include "ViewAccessibility.h"
#include "WindowKeys.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace kc::forms {

namespace {

// The box that renames a pin says what it is.
class PinNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) {
            editor->setObjectName(QStringLiteral("txtPinName"));
            editor->setAccessibleName(QStringLiteral("比較する計画の名前"));
        }
        return editor;
    }
};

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

frmGrowth::SavePathHook& frmGrowth::savePathHook()
{
    static SavePathHook hook;
    return hook;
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
    // Enter presses the focused button, and the focus shows from the start.
    platform::PressButtonsOnEnter(this);
    platform::ShowFocusFromStart(this);

    model_ = new GrowthModel(BuildGrowth(plan), this);
    const GrowthSchedule& schedule = model_->schedule();
    scenario_ = ScenarioOf(schedule, settings_, life_, risk_, savedModelVersion_);

    // The answer first: one sentence on the plan as set, above its figures.
    lblAnswer = MakeLabel(this, "lblAnswer", QString());
    {
        QFont font = lblAnswer->font();
        font.setPointSizeF(font.pointSizeF() * 1.3);
        font.setBold(true);
        lblAnswer->setFont(font);
    }
    lblAnswer->setWordWrap(true);
    lblAnswer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblPlan = MakeLabel(this, "lblPlan", scenario_.plan);
    // Each head made just before its value: screen readers go through the
    // window in the order of its children, and hear each figure as a pair.
    QLabel* heads[3];
    QLabel** values[] = {&lblPrincipal, &lblGains, &lblBalance};
    const char* headNames[] = {"lblPrincipalHead", "lblGainsHead", "lblBalanceHead"};
    const char* valueNames[] = {"lblPrincipal", "lblGains", "lblBalance"};
    for (std::size_t i = 0; i < 3; ++i) {
        const HeadlineFigure& shown = scenario_.headline[i];
        heads[i] = MakeLabel(this, headNames[i], shown.head);
        QLabel* value = figureLabel(this, valueNames[i]);
        value->setText(shown.text);
        value->setAccessibleName(words::FigureName(shown.head, shown.text));
        heads[i]->setBuddy(value);
        *values[i] = value;
    }
    lblConvention = MakeLabel(this, "lblConvention", scenario_.convention);
    // The sentence wraps: unbroken, it would set the window's least width.
    lblConvention->setWordWrap(true);
    lblPlan->setWordWrap(true);
    lblEnd = MakeLabel(this, "lblEnd", scenario_.end);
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
    // The table spans the width under the chart and scrolls sideways when
    // its columns are wider.
    tblGrowth->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tblGrowth->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The year is the rows' head, not a column: it stays in sight when the
    // table scrolls sideways.
    tblGrowth->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblGrowth->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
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
    // The columns that matter show by default; the rest are a click away,
    // on the heads' menu and on a button that the keyboard reaches.
    cmdColumns = MakeButton(this, "cmdColumns", QStringLiteral("表示する列…"));
    cmdColumns->setAccessibleName(QStringLiteral("表示する列"));
    cmdColumns->setToolTip(QStringLiteral("年ごとの表に表示する列を選びます"));
    connect(cmdColumns, &QPushButton::clicked, this,
            [this] { chooseColumns(cmdColumns->mapToGlobal(QPoint(0, cmdColumns->height()))); });
    tblGrowth->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tblGrowth->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { chooseColumns(tblGrowth->horizontalHeader()->mapToGlobal(at)); });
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

    // The conditions in a column of their own on the left, the chart above
    // the table on the right: the chart stays high in the window whatever
    // the conditions unfold, and the table spans the width.
    // The chart first, right under the answer; the figures of the
    // conditions, the comparison and the table below it. Where the screen is
    // small the view scrolls, the chart staying at its top.
    auto* results = new QWidget;
    results->setObjectName(QStringLiteral("fraResults"));
    results->setAccessibleName(QStringLiteral("グラフと表"));
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    chartGrowth->setMinimumHeight(std::max(200, fontMetrics().height() * 14));
    resultsLayout->addWidget(chartGrowth, 3);
    auto* tableButtons = new QHBoxLayout;
    tableButtons->setObjectName(QStringLiteral("layTableButtons"));
    tableButtons->addStretch(1);
    tableButtons->addWidget(cmdColumns);
    resultsLayout->addLayout(tableButtons);
    tblGrowth->setMinimumHeight(tblGrowth->verticalHeader()->defaultSectionSize() * 9);
    resultsLayout->addWidget(tblGrowth, 2);
    auto* bodyFrame = new QWidget;
    bodyFrame->setObjectName(QStringLiteral("fraBody"));
    bodyFrame->setAccessibleName(QStringLiteral("条件と結果"));
    auto* body = new QHBoxLayout(bodyFrame);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(results, 1);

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
    contentLayout->addWidget(lblAnswer);
    contentLayout->addWidget(lblPlan);
    contentLayout->addLayout(figures);
    contentLayout->addWidget(lblConvention);
    contentLayout->addWidget(lblEnd);
    contentLayout->addWidget(bodyFrame, 1);
    // Under the chart: how the simulated paths spread, with risk only.
    chartFinal = new GrowthHistogramView(this);
    chartFinal->setObjectName(QStringLiteral("chartFinal"));
    chartRunOut = new GrowthHistogramView(this);
    chartRunOut->setObjectName(QStringLiteral("chartRunOut"));
    auto* spreads = new QHBoxLayout;
    spreads->addWidget(chartFinal, 1);
    spreads->addWidget(chartRunOut, 1);
    resultsLayout->insertLayout(resultsLayout->indexOf(chartGrowth) + 1, spreads);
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
    // Before the size is measured: the conditions and the comparison take room.
    // The plans' setting up shows the figures and the answer.
    setUpConditions();
    setUpPlans();

    // A size that fits the screen, from the user's font rather than from what
    // the conditions show now: the view keeps it while they change.
    // Nine tenths of the screen, no larger than a size the font reads well
    // at (a large screen keeps room beside the view), all of it on a small one.
    const QFontMetrics metrics = fontMetrics();
    QSize wanted(metrics.averageCharWidth() * 200, metrics.height() * 60);
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        winId(); // the frame is known once the window system has the window
        const QSize room = platform::RoomOnScreen(this, screen);
        wanted = wanted.boundedTo(room * 0.9).expandedTo(QSize(640, 480)).boundedTo(room);
    }
    resize(wanted);
    if (auto* grip = findChild<QSizeGrip*>())
        grip->setAccessibleName(QStringLiteral("大きさの変更"));

    platform::CurrentCellWhileFocused(tblGrowth);
    tblGrowth->setFocus();
    RestoreWindowSize(this, QStringLiteral("growth"));
    // Centred on the window it opens from, its frame and title bar on the screen.
    if (screen) {
        QRect inside(QPoint(), size());
        inside.moveCenter(owner ? owner->window()->frameGeometry().center() : screen->availableGeometry().center());
        platform::PlaceOnScreen(this, inside);
    }
    // A field reached by its access key or by Tab scrolls into view.
    connect(qApp, &QApplication::focusChanged, this, [this, opening = true](QWidget*, QWidget* now) mutable {
        if (now && now->window() == this)
            focusIn(now, std::exchange(opening, false));
    });
    // The plan of the input window brings its conditions and pins back.
    if (PlanKeeper* keeper = CurrentPlanKeeper()) {
        const planfile::PlanDocument& document = keeper->KeptPlan();
        savedModelVersion_ = document.ModelVersion;
        if (!(document.Conditions == planfile::GrowthConditions{}) || !document.Pins.isEmpty())
            LoadPlan(document.Conditions, document.Pins);
    }
    connect(this, &frmGrowth::ConditionsChanged, this, &frmGrowth::keepInInputWindow);
    connect(this, &frmGrowth::PinsChanged, this, &frmGrowth::keepInInputWindow);
}

void frmGrowth::hideEvent(QHideEvent* event)
{
    RememberWindowSize(this, QStringLiteral("growth"));
    // The last plan keeps what the view changed, so that closing loses nothing.
    if (PlanKeeper* keeper = CurrentPlanKeeper(); keeper && keptChanged_) {
        keeper->KeepConditionsAsLastPlan();
        keptChanged_ = false;
    }
    QDialog::hideEvent(event);
}

void frmGrowth::setUpPlans()
{
    pinReader_ = std::make_unique<GrowthConditions>();
    cmdSavePlan = MakeButton(this, "cmdSavePlan", QStringLiteral("計画を保存…(&L)"));
    cmdSavePlan->setAccessibleName(QStringLiteral("計画を保存"));
    cmdSavePlan->setToolTip(QStringLiteral("条件と比較する計画も含めて計画ファイルに保存します (Ctrl+Shift+S)"));
    connect(cmdSavePlan, &QPushButton::clicked, this, &frmGrowth::cmdSavePlan_Click);
    auto* saveKey = new QAction(this);
    saveKey->setObjectName(QStringLiteral("actSavePlan"));
    saveKey->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    saveKey->setShortcutContext(Qt::WindowShortcut);
    addAction(saveKey);
    connect(saveKey, &QAction::triggered, cmdSavePlan, &QPushButton::click);
    // Beside the other buttons that write files, before them.
    auto* buttons = qobject_cast<QHBoxLayout*>(cmdCsv->parentWidget()->layout()->itemAt(1)->layout());
    if (buttons)
        buttons->insertWidget(buttons->indexOf(cmdCsv), cmdSavePlan);

    cmdExport = MakeButton(this, "cmdExport", QStringLiteral("書き出し(&E)"));
    cmdExport->setAccessibleName(QStringLiteral("書き出し"));
    auto* exports = new QMenu(cmdExport);
    exports->setObjectName(QStringLiteral("mnuExport"));
    actPdf = exports->addAction(QStringLiteral("PDFで保存…(&G)"));
    actPdf->setObjectName(QStringLiteral("actPdf"));
    actImage = exports->addAction(QStringLiteral("画像で保存 (PNG/SVG)…(&O)"));
    actImage->setObjectName(QStringLiteral("actImage"));
    cmdExport->setMenu(exports);
    cmdExport->setEnabled(!Schedule().Rows.empty());
    connect(actPdf, &QAction::triggered, this, &frmGrowth::cmdPdf_Click);
    connect(actImage, &QAction::triggered, this, &frmGrowth::cmdImage_Click);
    if (buttons)
        buttons->insertWidget(buttons->indexOf(cmdCsv), cmdExport);

    cmdPin = MakeButton(this, "cmdPin", QStringLiteral("比較に追加(&M)"));
    cmdPin->setAccessibleName(QStringLiteral("比較に追加"));
    cmdPin->setToolTip(QStringLiteral("この計画を条件とともに比較の表に加えます（3つまで）"));
    cmdUnpin = MakeButton(this, "cmdUnpin", QStringLiteral("比較から外す(&X)"));
    cmdUnpin->setAccessibleName(QStringLiteral("比較から外す"));
    connect(cmdPin, &QPushButton::clicked, this, &frmGrowth::cmdPin_Click);
    connect(cmdUnpin, &QPushButton::clicked, this, &frmGrowth::cmdUnpin_Click);

    tblPins = new QTableWidget(0, 5, this);
    tblPins->setObjectName(QStringLiteral("tblPins"));
    tblPins->setAccessibleName(QStringLiteral("比較する計画の表"));
    tblPins->setHorizontalHeaderLabels({QStringLiteral("名前"), QStringLiteral("積立元本"), QStringLiteral("運用収益"),
                                        QStringLiteral("最終金額"), QStringLiteral("計画")});
    tblPins->verticalHeader()->hide();
    tblPins->setTabKeyNavigation(false);
    tblPins->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblPins->setSelectionMode(QAbstractItemView::SingleSelection);
    tblPins->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    tblPins->setWordWrap(false);
    tblPins->setTextElideMode(Qt::ElideNone);
    tblPins->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tblPins->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblPins->horizontalHeader()->setStretchLastSection(true);
    platform::UsePaletteGridLines(tblPins);
    tblPins->horizontalScrollBar()->setAccessibleName(QStringLiteral("比較の表の横スクロールバー"));
    tblPins->verticalScrollBar()->setAccessibleName(QStringLiteral("比較の表の縦スクロールバー"));
    tblPins->setItemDelegateForColumn(0, new PinNameDelegate(tblPins));
    platform::CurrentCellWhileFocused(tblPins);
    connect(tblPins, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (loading_ || item->column() != 0 || item->row() >= pins_.size())
            return;
        const int row = item->row();
        planfile::PinnedPlan& pin = pins_[row];
        const QString name = item->text().trimmed();
        // A pin is always named: an emptied name goes back to the plan's words.
        pin.Name = name.isEmpty() ? pinName(pin) : name;
        showPins();
        // The renamed cell is current again, so that a reader hears the new name.
        tblPins->setCurrentCell(row, 0);
        emit PinsChanged();
    });
    connect(tblPins, &QTableWidget::itemSelectionChanged, this, [this] { cmdUnpin->setEnabled(!pins_.isEmpty()); });

    auto* compare = new QWidget;
    compare->setObjectName(QStringLiteral("fraCompare"));
    compare->setAccessibleName(QStringLiteral("比較"));
    auto* column = new QVBoxLayout(compare);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(cmdPin);
    row->addWidget(cmdUnpin);
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(tblPins);
    auto* layout = qobject_cast<QVBoxLayout*>(lblConditions->parentWidget()->layout());
    layout->insertWidget(layout->indexOf(lblConditions) + 1, compare);

    // Top to bottom: the conditions, the comparison, the year table, the buttons.
    QWidget::setTabOrder(grpConditions->txtCrashYear, cmdPin);
    QWidget::setTabOrder(cmdPin, cmdUnpin);
    QWidget::setTabOrder(cmdUnpin, tblPins);
    QWidget::setTabOrder(tblPins, tblGrowth);
    QWidget::setTabOrder(tblGrowth, cmdColumns);
    QWidget::setTabOrder(cmdColumns, cmdSavePlan);
    QWidget::setTabOrder(cmdSavePlan, cmdExport);
    QWidget::setTabOrder(cmdExport, cmdCsv);
    QWidget::setTabOrder(cmdCsv, cmdPrint);
    QWidget::setTabOrder(cmdPrint, cmdClose);
    for (QPushButton* button : {cmdSavePlan, cmdExport, cmdCsv, cmdPrint, cmdClose})
        button->raise();
    // The frames Qt keeps the scroll bars in, read out on a small screen.
    for (QWidget* frame : findChildren<QWidget*>(QStringLiteral("qt_scrollarea_hcontainer")))
        frame->setAccessibleName(QStringLiteral("横スクロールバーの枠"));
    for (QWidget* frame : findChildren<QWidget*>(QStringLiteral("qt_scrollarea_vcontainer")))
        frame->setAccessibleName(QStringLiteral("縦スクロールバーの枠"));
    showPins();
}

QString frmGrowth::pinName(const planfile::PinnedPlan& pin) const
{
    pinReader_->SetTexts(PanelTexts(pin.Conditions));
    return PinNameOf(pin, pinReader_->Read(pin.Plan), plan_);
}

void frmGrowth::LoadPlan(const planfile::GrowthConditions& conditions, const QList<planfile::PinnedPlan>& pins)
{
    pins_ = pins.mid(0, planfile::MaxPins);
    SetConditionTexts(PanelTexts(conditions));
    showPins();
    emit PinsChanged();
}

planfile::PlanDocument frmGrowth::PlanDocument() const
{
    planfile::PlanDocument document;
    if (PlanKeeper* keeper = CurrentPlanKeeper())
        document = keeper->PlanNow();
    document.Format = planfile::FormatVersion;
    document.Conditions = FileConditions(ConditionTexts());
    document.Pins = pins_;
    return document;
}

// The input window's plan follows the view, so that 上書き保存 there writes
// what is shown here. Conditions a file could not hold are kept too: the
// save then refuses and names the field, rather than writing older ones.
void frmGrowth::keepInInputWindow()
{
    PlanKeeper* keeper = CurrentPlanKeeper();
    if (!keeper || loading_)
        return;
    const planfile::PlanDocument document = PlanDocument();
    keeper->KeepConditions(document.Conditions, document.Pins);
    keptChanged_ = true;
}

void frmGrowth::cmdSavePlan_Click()
{
    const QString title = QStringLiteral("計画を保存");
    const planfile::PlanDocument document = PlanDocument();
    // A file that would not open again is not written.
    const planfile::PlanReadResult check = planfile::ReadPlan(planfile::WritePlan(document));
    if (!check.ok()) {
        platform::ShowWarning(this, title,
                              QStringLiteral("この計画は保存できません。%1").arg(PlanErrorText(check.Error)));
        return;
    }
    PlanKeeper* keeper = CurrentPlanKeeper();
    const QString suggested = keeper && !keeper->KeptPlanPath().isEmpty()
        ? keeper->KeptPlanPath()
        : QDir(LastFolder()).filePath(QStringLiteral("積立の計画.%1").arg(PlanSuffix()));
    const QString path = AskSaveFile(this, title, suggested, {PlanFileFilter()}, savePathHook());
    if (path.isEmpty())
        return;
    const QString problem = SavePlanFile(path, document);
    if (!problem.isEmpty()) {
        ShowPlanSaveError(this, path, problem);
        return;
    }
    if (keeper)
        keeper->PlanSaved(path, document);
    else
        RememberRecentPlan(path);
}

void frmGrowth::cmdPin_Click()
{
    const QString title = QStringLiteral("比較に追加");
    if (pins_.size() >= planfile::MaxPins) {
        platform::ShowWarning(
            this, title,
            QStringLiteral("比較できる計画は%1つまでです。どれかを比較から外してから追加してください。")
                .arg(planfile::MaxPins));
        return;
    }
    planfile::PinnedPlan pin;
    pin.Plan = Schedule().Plan;
    pin.Conditions = FileConditions(ConditionTexts());
    for (const planfile::PinnedPlan& other : std::as_const(pins_))
        if (other.Plan == pin.Plan && other.Conditions == pin.Conditions) {
            platform::ShowWarning(this, title,
                                  QStringLiteral("この計画と条件は「%1」として比較に追加済みです。").arg(other.Name));
            return;
        }
    // Named by what sets it apart; a second pin of the same words is numbered.
    pin.Name = pinName(pin);
    const QString words = pin.Name;
    for (int n = 2; std::any_of(pins_.begin(), pins_.end(), [&pin](const auto& p) { return p.Name == pin.Name; }); ++n)
        pin.Name = QStringLiteral("%1 (%2)").arg(words).arg(n);
    pins_.append(pin);
    showPins();
    // The focus goes with the new pin: F2 renames it at once, and a reader
    // hears the cell that has the focus, not one beside it.
    tblPins->setCurrentCell(static_cast<int>(pins_.size() - 1), 0);
    tblPins->setFocus(Qt::OtherFocusReason);
    emit PinsChanged();
}

void frmGrowth::cmdUnpin_Click()
{
    if (pins_.isEmpty())
        return;
    // The selected pin: the current cell goes with the focus, to this button.
    const QModelIndexList selected = tblPins->selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    const qsizetype removed = row >= 0 && row < pins_.size() ? row : pins_.size() - 1;
    pins_.removeAt(removed);
    showPins();
    if (!pins_.isEmpty())
        tblPins->setCurrentCell(static_cast<int>(std::min(removed, pins_.size() - 1)), 0);
    (pins_.isEmpty() ? static_cast<QWidget*>(cmdPin) : tblPins)->setFocus();
    emit PinsChanged();
}

// Each pinned plan's figures beside its name, and its balance as a column of
// the year table; the outcomes that matter to the plan's conditions beside
// them, the chances with their difference from the plan's on the same paths.
void frmGrowth::showPins()
{
    // The comparison these pins and conditions ask for, before its cells.
    if (pinRunner_)
        comparePins();
    loading_ = true;
    std::vector<GrowthSettingsRead> reads;
    for (const planfile::PinnedPlan& pin : std::as_const(pins_)) {
        pinReader_->SetTexts(PanelTexts(pin.Conditions));
        reads.push_back(pinReader_->Read(pin.Plan));
    }
    pinsShown_ = PinsComparisonOf(pins_, reads, settings_, life_, comparison_, comparedPins_,
                                  !comparison_ && pinRunner_ && pinRunner_->Running());
    tblPins->setColumnCount(static_cast<int>(pinsShown_.heads.size()));
    tblPins->setHorizontalHeaderLabels(pinsShown_.heads);
    tblPins->setRowCount(static_cast<int>(pinsShown_.rows.size()));
    for (std::size_t i = 0; i < pinsShown_.rows.size(); ++i) {
        const PinRow& row = pinsShown_.rows[i];
        const int r = static_cast<int>(i);
        auto* name = new QTableWidgetItem(row.name);
        name->setToolTip(QStringLiteral("ダブルクリックまたは F2 で名前を変えられます"));
        tblPins->setItem(r, 0, name);
        int c = 1;
        for (const PinCell& cell : row.cells) {
            auto* item = new QTableWidgetItem(cell.text);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setData(Qt::AccessibleTextRole, cell.said);
            item->setData(Qt::UserRole, cell.full);
            item->setToolTip(cell.tip);
            tblPins->setItem(r, c++, item);
        }
        auto* words = new QTableWidgetItem(row.plan);
        words->setFlags(words->flags() & ~Qt::ItemIsEditable);
        tblPins->setItem(r, c, words);
    }
    loading_ = false;
    tblPins->resizeColumnsToContents();
    const int rows = static_cast<int>(pins_.size());
    tblPins->setFixedHeight(
        tblPins->horizontalHeader()->sizeHint().height() + rows * tblPins->verticalHeader()->defaultSectionSize() +
        2 * tblPins->frameWidth() +
        (tblPins->horizontalScrollBar()->isVisible() ? tblPins->horizontalScrollBar()->height() : 0));
    tblPins->setVisible(rows > 0);
    cmdUnpin->setEnabled(rows > 0);
    model_->SetPinColumns(pinsShown_.columns);
    // The chart, the table and the figures again, with the pins' lines.
    if (runner_)
        showLife();
    else
        fitTableColumns();
}

const GrowthSchedule& frmGrowth::Schedule() const
{
    return model_->schedule();
}

// Every column as wide as its widest text: the digits of a font may differ
// in width, so the pattern is measured in the widest one.
void frmGrowth::fitTableColumns()
{
    showColumns();
    const QFontMetrics cells = tblGrowth->fontMetrics();
    const QFontMetrics heads = tblGrowth->horizontalHeader()->fontMetrics();
    const QChar widestDigit =
        report::WidestDigit([&cells](const QString& text) { return cells.horizontalAdvance(text); });
    const int padding = 2 * tblGrowth->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tblGrowth) + 12;
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (tblGrowth->isColumnHidden(c))
            continue;
        int width = 0;
        for (const QString& text : model_->WidestTexts(c, widestDigit))
            width = std::max(width, cells.horizontalAdvance(text));
        for (const QString& line : model_->headerData(c, Qt::Horizontal).toString().split(QLatin1Char('\n')))
            width = std::max(width, heads.horizontalAdvance(line));
        width += padding;
        tblGrowth->setColumnWidth(c, width);
    }
}

// Whether a column shows: the year heads the rows; the quartiles, the mean,
// the tax and the balance after tax wait for the user's choice.
bool frmGrowth::columnShown(int column) const
{
    if (column == 0)
        return false;
    const auto& table = model_->table();
    if (!table || column >= static_cast<int>(table->Columns.size()))
        return true;
    // The age stands in the row's head, beside the year.
    if (table->Columns[static_cast<std::size_t>(column)] == words::Column::Age)
        return false;
    const int kind = static_cast<int>(table->Columns[static_cast<std::size_t>(column)]);
    if (const auto chosen = chosenColumns_.find(kind); chosen != chosenColumns_.end())
        return chosen->second;
    using words::Column;
    switch (table->Columns[static_cast<std::size_t>(column)]) {
    case Column::Percentile25:
    case Column::Percentile75:
    case Column::Mean:
    case Column::Tax: return settings_.Life.AccountKind == Account::Nisa; // NISA's tax is what did not fit
    case Column::AfterTax: return false;
    default: return true;
    }
}

void frmGrowth::showColumns()
{
    for (int c = 0; c < model_->columnCount(); ++c)
        tblGrowth->setColumnHidden(c, !columnShown(c));
    cmdColumns->setEnabled(model_->table().has_value());
}

void frmGrowth::chooseColumns(const QPoint& at)
{
    const auto& table = model_->table();
    if (!table)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuColumns"));
    menu.setAccessibleName(QStringLiteral("表示する列"));
    for (int c = 1; c < static_cast<int>(table->Columns.size()); ++c) {
        const words::Column kind = table->Columns[static_cast<std::size_t>(c)];
        if (kind == words::Column::Age)
            continue;
        QAction* action = menu.addAction(words::ColumnChoiceName(kind));
        action->setCheckable(true);
        action->setChecked(columnShown(c));
        connect(action, &QAction::toggled, this, [this, kind](bool on) {
            chosenColumns_[static_cast<int>(kind)] = on;
            fitTableColumns();
        });
    }
    if (columnsMenuHook_)
        columnsMenuHook_(&menu);
    else
        menu.exec(at);
}

void frmGrowth::setUpConditions()
{
    grpConditions = new GrowthConditions(this);
    grpConditions->SetPerYear(Schedule().Plan.PerYear);
    lblConditionError = MakeLabel(this, "lblConditionError", QString());
    // Bold in the window's own text colour: readable on every palette.
    QFont strong = lblConditionError->font();
    strong.setBold(true);
    lblConditionError->setFont(strong);
    lblConditionError->hide();
    barRisk = new QProgressBar(this);
    barRisk->setObjectName(QStringLiteral("barRisk"));
    barRisk->setAccessibleName(words::ProgressName());
    barRisk->setRange(0, 100);
    barRisk->setMaximumWidth(240);
    barRisk->hide();

    fraFigures_ = new QWidget(this);
    fraFigures_->setObjectName(QStringLiteral("fraFigures"));
    // As many figures to a line as the width holds, none cut.
    figuresFlow_ = new platform::FlowLayout(fraFigures_, 24, 2);
    const auto value = [this](const char* name) {
        auto* cell = new QWidget(fraFigures_);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(1);
        QLabel* label = MakeLabel(cell, name, QString());
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QLabel* head = MakeLabel(cell, (QByteArray(name) + "Head").constData(), QString());
        head->setContentsMargins(0, 4, 0, 0);
        stack->addWidget(head);
        stack->addWidget(label);
        figuresFlow_->addWidget(cell);
        cell->hide();
        figures_.append(Figure{head, label, cell});
        head->hide();
        label->hide();
        return label;
    };
    lblReachChance = value("lblReachChance");
    lblLossChance = value("lblLossChance");
    lblDepleted = value("lblDepleted");
    lblNeeded = value("lblNeeded");
    lblPaths = value("lblPaths");
    lblLifespan = value("lblLifespan");
    lblSpendable = value("lblSpendable");
    lblReachTime = value("lblReachTime");
    lblFinalBalance = value("lblFinalBalance");
    lblAfterTax = value("lblAfterTax");
    lblTaxTotal = value("lblTaxTotal");
    lblReceivedTotal = value("lblReceivedTotal");
    lblIdecoSaved = value("lblIdecoSaved");
    lblIdecoTax = value("lblIdecoTax");
    lblIdecoBenefit = value("lblIdecoBenefit");
    fraFigures_->hide();

    const auto line = [this](const char* name) {
        QLabel* label = MakeLabel(this, name, QString());
        label->setWordWrap(true);
        label->hide();
        return label;
    };
    lblNisa = line("lblNisa");
    lblNisa->setFont(strong);
    lblIdeco = line("lblIdeco");
    lblModel = line("lblModel");
    lblConditions = line("lblConditions");
    lblConditions->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* status = new QHBoxLayout;
    status->addWidget(lblConditionError, 1);
    status->addWidget(barRisk);

    // Left of the chart and the table, as tall as they are; the fields
    // scroll in a column of their own so that the figures, the chart and
    // the table keep their room.
    conditionsArea_ = new QScrollArea(this);
    conditionsArea_->setObjectName(QStringLiteral("scrConditions"));
    conditionsArea_->setFrameShape(QFrame::NoFrame);
    conditionsArea_->setWidgetResizable(true);
    conditionsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    conditionsArea_->setFocusPolicy(Qt::NoFocus);
    conditionsArea_->setWidget(grpConditions);
    conditionsArea_->setAccessibleName(QStringLiteral("条件"));
    conditionsArea_->viewport()->setAccessibleName(QStringLiteral("条件"));
    grpConditions->setAccessibleName(QStringLiteral("条件の欄"));
    if (auto* body = grpConditions->findChild<QWidget*>(QStringLiteral("fraConditions")))
        body->setAccessibleName(QStringLiteral("条件の項目"));
    conditionsArea_->verticalScrollBar()->setAccessibleName(QStringLiteral("条件の縦スクロールバー"));
    conditionsArea_->horizontalScrollBar()->setAccessibleName(QStringLiteral("条件の横スクロールバー"));
    fraFigures_->setAccessibleName(QStringLiteral("条件による数字"));
    // Left of the chart and the table.
    if (auto* body = findChild<QWidget*>(QStringLiteral("fraBody")))
        qobject_cast<QHBoxLayout*>(body->layout())->insertWidget(0, conditionsArea_);
    // Under the chart, above the table.
    if (auto* results = findChild<QWidget*>(QStringLiteral("fraResults"))) {
        auto* column = qobject_cast<QVBoxLayout*>(results->layout());
        int below = column->indexOf(chartGrowth) + 1;
        column->insertLayout(below++, status);
        column->insertWidget(below++, fraFigures_);
        for (QLabel* label : {lblNisa, lblIdeco, lblModel, lblConditions})
            column->insertWidget(below++, label);
    }
    connect(grpConditions, &GrowthConditions::Toggled, this, &frmGrowth::fitConditionsArea);

    runner_ = new GrowthRiskRunner(this);
    progressDelay_ = new QTimer(this);
    progressDelay_->setSingleShot(true);
    progressDelay_->setInterval(300);
    progressTick_ = new QTimer(this);
    progressTick_->setInterval(100);
    connect(progressDelay_, &QTimer::timeout, this, &frmGrowth::showProgress);
    connect(progressTick_, &QTimer::timeout, this, &frmGrowth::showProgress);
    connect(runner_, &GrowthRiskRunner::Finished, this, &frmGrowth::showRisk);
    connect(runner_, &GrowthRiskRunner::Estimated, this, &frmGrowth::showEstimate);
    pinRunner_ = new GrowthRiskRunner(this);
    connect(pinRunner_, &GrowthRiskRunner::Finished, this, &frmGrowth::showComparison);
    connect(grpConditions, &GrowthConditions::Changed, this, &frmGrowth::recomputeConditions);
    connect(grpConditions, &GrowthConditions::Changed, this, &frmGrowth::ConditionsChanged);
    fitConditionsArea();
}

GrowthConditionTexts frmGrowth::ConditionTexts() const
{
    return grpConditions->Texts();
}

void frmGrowth::SetConditionTexts(const GrowthConditionTexts& texts)
{
    grpConditions->SetTexts(texts);
}

bool frmGrowth::RiskRunning() const
{
    return runner_->Running();
}

RiskInput frmGrowth::riskInput() const
{
    return RiskInputOf(Schedule().Plan, settings_);
}

bool frmGrowth::ComparisonRunning() const
{
    return pinRunner_->Running();
}

// The pins beside the plan on the same paths, while the plan has risk.
void frmGrowth::comparePins()
{
    std::vector<RiskInput> asked;
    std::vector<int> compared;
    if (life_ && settings_.VolatilityPercent > 0 && !pins_.isEmpty()) {
        asked.push_back(riskInput());
        for (qsizetype i = 0; i < pins_.size() && compared.size() < static_cast<std::size_t>(MaxRiskPins); ++i) {
            pinReader_->SetTexts(PanelTexts(pins_[i].Conditions));
            const GrowthSettingsRead read = pinReader_->Read(pins_[i].Plan);
            if (!read.ok())
                continue;
            asked.push_back(RiskInputOf(pins_[i].Plan, read.Settings));
            compared.push_back(static_cast<int>(i));
        }
    }
    if (asked.size() < 2) {
        pinRunner_->Cancel();
        comparisonAsked_.reset();
        comparison_.reset();
        comparedPins_.clear();
        return;
    }
    // The whole input is the key, as for the plan's own figures.
    if (comparisonAsked_ == asked)
        return;
    comparisonAsked_ = asked;
    comparison_.reset();
    comparedPins_ = compared;
    pinRunner_->Start(asked.front(), std::vector<RiskInput>(asked.begin() + 1, asked.end()));
}

void frmGrowth::showComparison()
{
    comparison_ = pinRunner_->Comparison();
    showPins();
    emit ComparisonShown();
}

// The whole run's distributions: the final balance with the target marked
// where the last row is the end of saving, and the year the money runs out.
void frmGrowth::showHistograms()
{
    std::optional<report::GrowthHistogramData> final;
    std::optional<report::GrowthHistogramData> runOut;
    if (life_ && risk_ && risk_->End == RiskEnd::Complete) {
        const LifeConditions& c = settings_.Life;
        const bool later = c.Withdrawal != WithdrawalKind::None || c.HoldYears > 0;
        final = report::FinalBalanceHistogram(*risk_, later ? std::nullopt : risk_->Target,
                                              later ? std::nullopt
                                                    : std::optional<double>(100.0 - risk_->ReachTarget.Percent));
        runOut = report::RunOutHistogram(*risk_);
    }
    chartFinal->setHistogram(final);
    chartRunOut->setHistogram(runOut);
}

void frmGrowth::showEstimate()
{
    if (risk_ || !runner_->Running())
        return;
    estimate_ = runner_->Estimate();
    // The bands shown are the first paths': the bar says so until the whole run's come.
    barRisk->setFormat(QStringLiteral("概算を表示中 %p%"));
    const QString first = QStringLiteral("帯は最初の%1通りによる概算です。全%2通りの計算が終わると置き換わります。")
                              .arg(QString::fromStdString(GroupDigits(IntegerText(estimate_->PathsUsed))),
                                   QString::fromStdString(GroupDigits(IntegerText(riskInput().Paths))));
    barRisk->setToolTip(first);
    barRisk->setAccessibleDescription(first);
    showLife();
    emit EstimateShown();
}

void frmGrowth::recomputeConditions()
{
    const GrowthSettingsRead read = grpConditions->Read(Schedule().Plan);
    if (!read.ok()) {
        // The figures stay those of the last conditions that held.
        lblConditionError->setText(read.Error);
        lblConditionError->show();
        return;
    }
    std::optional<Lifecycle> life;
    if (read.Settings.On) {
        LifecycleResult built = BuildLifecycle(Schedule().Plan, read.Settings.Life);
        if (!built.ok()) {
            lblConditionError->setText(words::LifeFailureText(built.Failure));
            lblConditionError->show();
            return;
        }
        life = std::move(built.Life);
    }
    lblConditionError->clear();
    lblConditionError->hide();
    settings_ = read.Settings;
    life_ = std::move(life);
    if (life_ && settings_.VolatilityPercent > 0) {
        // The whole input is the key: a result of other conditions never stands.
        const RiskInput input = riskInput();
        if (input != riskAsked_) {
            risk_.reset();
            estimate_.reset();
            barRisk->setFormat(QStringLiteral("%p%"));
            barRisk->setToolTip(QString());
            barRisk->setAccessibleDescription(QString());
            riskAsked_ = input;
            runner_->Start(input);
            progressDelay_->start();
        }
    } else {
        risk_.reset();
        estimate_.reset();
        riskAsked_.reset();
        runner_->Cancel();
        hideProgress();
    }
    // The pins follow the money and the conditions of the view, and are
    // compared on its market.
    if (!pins_.isEmpty())
        showPins();
    else {
        comparePins();
        showLife();
    }
}

void frmGrowth::showLife()
{
    if (!life_) {
        model_->SetTable(std::nullopt);
    } else {
        using words::Column;
        GrowthTable table;
        table.Life = *life_;
        table.Columns = {Column::Year};
        if (settings_.Life.CurrentAge > 0)
            table.Columns.push_back(Column::Age);
        table.Columns.insert(table.Columns.end(), {Column::Principal, Column::Gains, Column::Balance});
        if (settings_.VolatilityPercent > 0) {
            table.Columns.insert(table.Columns.end(),
                                 {Column::Percentile5, Column::Percentile25, Column::Median, Column::Percentile75,
                                  Column::Percentile95, Column::Mean});
            if (risk_)
                table.Risk = RiskCellsFor(*life_, *risk_);
            else
                table.RiskPending = true;
        }
        const LifeConditions& c = settings_.Life;
        // With NISA, the two accounts and what did not fit, each year.
        if (c.AccountKind == Account::Nisa)
            table.Columns.insert(table.Columns.end(), {Column::NisaBalance, Column::TaxableBalance, Column::NotFitted});
        if (c.Withdrawal != WithdrawalKind::None) {
            table.Columns.push_back(Column::Withdrawn);
            if (c.AccountKind != Account::Untaxed)
                table.Columns.push_back(Column::Tax);
            table.Columns.push_back(Column::Received);
        }
        if (c.AccountKind != Account::Untaxed)
            table.Columns.push_back(Column::AfterTax);
        if (c.InflationPercent != 0 && !c.TodaysMoney)
            table.Columns.push_back(Column::TodayValue);
        // A life's cash flows, where they come into the plan.
        if (c.PensionYen > 0 || !c.Incomes.empty())
            table.Columns.push_back(Column::Income);
        if (!c.Events.empty())
            table.Columns.push_back(Column::Events);
        if (std::any_of(life_->Rows.begin(), life_->Rows.end(), [](const LifeRow& row) { return row.Shortfall != 0; }))
            table.Columns.push_back(Column::Shortfall);
        model_->SetTable(std::move(table));
    }
    fitTableColumns();
    showFigures();

    report::GrowthChartData data;
    data.Schedule = Schedule();
    if (life_) {
        data.Conditions = true;
        data.Rows = life_->Rows;
        data.TodaysMoney = settings_.Life.TodaysMoney;
        data.CurrentAge = settings_.Life.CurrentAge;
        if (settings_.Life.Withdrawal != WithdrawalKind::None) {
            // Withdrawals begin where saving and holding end.
            for (auto it = life_->Rows.rbegin(); it != life_->Rows.rend(); ++it)
                if (it->Phase != LifePhase::Withdrawal) {
                    data.WithdrawalStartMonths = it->Months;
                    break;
                }
        }
        // The first estimate's bands until the whole run's come.
        if (const std::optional<RiskResult>& bands = risk_ ? risk_ : estimate_; bands) {
            const auto cells = RiskCellsFor(*life_, *bands);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (!cells[i])
                    continue;
                report::GrowthChartBand band;
                band.Months = life_->Rows[i].Months;
                for (std::size_t k = 0; k < 5; ++k) {
                    band.Percentiles[k] = cells[i]->Amounts[k].Yen;
                    band.Beyond = band.Beyond || cells[i]->Amounts[k].Beyond;
                }
                data.Bands.push_back(band);
            }
        }
    }
    data.Pins = pinsShown_.lines;
    chartGrowth->setChartData(std::move(data));
    showHistograms();
    fitConditionsArea();
}

namespace {

// The part of `widget` that shows where the focus is, in its own
// coordinates: an item view's current cell, else the whole widget.
QRect focusRectOf(QWidget* widget)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->currentIndex().isValid()) {
        const QRect cell = view->visualRect(view->currentIndex());
        if (!cell.isEmpty())
            return QRect(view->viewport()->mapTo(view, cell.topLeft()), cell.size()).intersected(view->rect());
    }
    return widget->rect();
}

// `rect` of `widget` in the coordinates of `area`'s scrolled content, or
// nothing where `widget` does not lie in it.
std::optional<QRect> inContent(const QScrollArea* area, const QWidget* widget, const QRect& rect)
{
    const QWidget* content = area ? area->widget() : nullptr;
    if (!content || !content->isAncestorOf(widget))
        return std::nullopt;
    return QRect(widget->mapTo(content, rect.topLeft()), rect.size());
}

// Whether `rect` of `widget` lies wholly in sight in `area`, or as much of
// it from its top-left as the view can hold.
bool inSight(const QScrollArea* area, const QWidget* widget, const QRect& rect)
{
    std::optional<QRect> r = inContent(area, widget, rect);
    const QRect seen(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value(),
                     area->viewport()->width(), area->viewport()->height());
    if (!r)
        return true;
    r->setSize(r->size().boundedTo(seen.size()));
    return seen.contains(*r);
}

// Scrolls `area` as little as brings `rect` of `widget` into sight, with a
// few pixels round it; a rectangle larger than the view shows from its start.
void bringIntoSight(QScrollArea* area, const QWidget* widget, const QRect& rect)
{
    const std::optional<QRect> found = inContent(area, widget, rect);
    if (!found)
        return;
    const QRect r = found->adjusted(-4, -4, 4, 4);
    const auto scroll = [](QScrollBar* bar, int from, int to, int extent) {
        if (to - from > extent || from < bar->value())
            bar->setValue(from);
        else if (to > bar->value() + extent)
            bar->setValue(to - extent);
    };
    scroll(area->horizontalScrollBar(), r.left(), r.right() + 1, area->viewport()->width());
    scroll(area->verticalScrollBar(), r.top(), r.bottom() + 1, area->viewport()->height());
}

} // namespace

// Brings the control that took the focus into sight: first within the band
// of conditions, then within the view. The view opens with its focus on the
// table; where the table's current row lies out of sight (a small screen, a
// large font), or a simulation's figures push it out when they come, the
// focus goes to the topmost control in sight instead.
void frmGrowth::focusIn(QWidget* now, bool opening)
{
    auto* scroller = findChild<QScrollArea*>(QStringLiteral("scroller"));
    if (!scroller)
        return;
    // Where the table has the focus out of sight, moves it to the topmost
    // control that Tab reaches and that lies wholly in sight; whether it did.
    const auto tableOutOfSight = [this, scroller] {
        if (QApplication::focusWidget() != tblGrowth)
            return false;
        scroller->widget()->layout()->activate();
        if (inSight(scroller, tblGrowth, focusRectOf(tblGrowth)))
            return false;
        QWidget* first = nullptr;
        QPoint firstAt;
        for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
            const std::optional<QRect> at = inContent(scroller, w, w->rect());
            if (w == tblGrowth || !at || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
                !inSight(scroller, w, w->rect()) || !inSight(conditionsArea_, w, w->rect()))
                continue;
            if (!first || std::pair(at->y(), at->x()) < std::pair(firstAt.y(), firstAt.x())) {
                first = w;
                firstAt = at->topLeft();
            }
        }
        if (first)
            first->setFocus(Qt::OtherFocusReason);
        return first != nullptr;
    };
    if (opening && now == tblGrowth) {
        if (tableOutOfSight())
            return;
        if (RiskRunning())
            connect(this, &frmGrowth::RiskShown, this, tableOutOfSight, Qt::SingleShotConnection);
    }
    // A section unfolded for the focus is laid out before it is scrolled to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    bringIntoSight(conditionsArea_, now, focusRectOf(now));
    bringIntoSight(scroller, now, focusRectOf(now));
}

// As wide as the fields; the column scrolls up and down only, so every
// field keeps its width. The window itself keeps its size.
void frmGrowth::fitConditionsArea()
{
    QWidget* content = conditionsArea_->widget();
    content->adjustSize();
    conditionsArea_->setFixedWidth(content->minimumSizeHint().width() +
                                   conditionsArea_->verticalScrollBar()->sizeHint().width());
}

void frmGrowth::showRisk()
{
    hideProgress();
    risk_ = runner_->Result();
    estimate_.reset();
    showLife();
    emit RiskShown();
}

void frmGrowth::showProgress()
{
    if (!runner_->Running()) {
        hideProgress();
        return;
    }
    barRisk->setValue(static_cast<int>(std::lround(runner_->Share() * 100)));
    barRisk->show();
    if (!progressTick_->isActive())
        progressTick_->start();
}

void frmGrowth::hideProgress()
{
    progressDelay_->stop();
    progressTick_->stop();
    barRisk->hide();
    barRisk->setFormat(QStringLiteral("%p%"));
    barRisk->setToolTip(QString());
    barRisk->setAccessibleDescription(QString());
}

// The figures and the answer as the scenario of the view's state says
// them: the labels take its words, nothing is computed here.
void frmGrowth::showFigures()
{
    scenario_ = ScenarioOf(Schedule(), settings_, life_, risk_, savedModelVersion_);
    const char* const headNames[] = {"lblPrincipalHead", "lblGainsHead", "lblBalanceHead"};
    QLabel* const values[] = {lblPrincipal, lblGains, lblBalance};
    for (std::size_t i = 0; i < 3; ++i) {
        const HeadlineFigure& figure = scenario_.headline[i];
        findChild<QLabel*>(QString::fromLatin1(headNames[i]))->setText(figure.head);
        values[i]->setText(figure.text);
        // A reader hears each headline figure with its head, as the screen shows them.
        values[i]->setAccessibleName(words::FigureName(figure.head, figure.text));
        values[i]->setToolTip(figure.Tip());
        values[i]->setAccessibleDescription(figure.Tip());
    }
    // The shown figures, each head above its value.
    int shown = 0;
    for (const Figure& f : std::as_const(figures_)) {
        const ScenarioFigure* figure = scenario_.Figure(f.value->objectName().toLatin1().constData());
        const bool on = figure && figure->shown;
        f.head->setText(on ? figure->head : QString());
        f.value->setText(on ? figure->text : QString());
        f.value->setToolTip(on ? figure->detail : QString());
        // A screen reader says the figure's head with its value; a figure not
        // shown says nothing.
        f.value->setAccessibleName(on ? words::FigureName(figure->head, figure->text) : QString());
        f.head->setVisible(on);
        f.value->setVisible(on);
        f.cell->setVisible(on);
        shown += on ? 1 : 0;
    }
    fraFigures_->setVisible(shown > 0);
    const std::pair<QLabel*, const ScenarioLine*> lines[] = {{lblNisa, &scenario_.nisa},
                                                             {lblIdeco, &scenario_.ideco},
                                                             {lblModel, &scenario_.model},
                                                             {lblConditions, &scenario_.conditions}};
    for (const auto& [label, line] : lines) {
        label->setText(line->text);
        label->setVisible(line->shown);
    }
    lblNisa->setToolTip(scenario_.nisa.tip);
    lblAnswer->setText(scenario_.answer);
    lblAnswer->setVisible(!scenario_.answer.isEmpty());
    tellResult();
}

// A reader typing in a field learns the new answer without looking for it:
// the headline figures become the description of the view and of every
// field of the conditions, which readers speak for the focused one.
void frmGrowth::tellResult()
{
    const QString result = scenario_.Description();
    if (accessibleDescription() == result)
        return;
    setAccessibleDescription(result);
    // The fields, not the sections' heads: those say whether they are open.
    for (QWidget* field : grpConditions->findChildren<QWidget*>())
        if (field->focusPolicy() != Qt::NoFocus && !field->objectName().startsWith(QLatin1String("cmdSection")))
            field->setAccessibleDescription(result);
}

} // namespace kc::forms
