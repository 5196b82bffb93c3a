// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frmMain.h"

#include "AppIcon.h"
#include "Controls.h"
#include "FailureText.h"
#include "FileFolders.h"
#include "MenuBarKeys.h"
#include "MessageBox.h"
#include "Module1.h"
#include "PlanFiles.h"
#include "SingleWindow.h"
#include "Twips.h"
#include "WindowKeys.h"
#include "frmResult.h"
#include "frmVersion.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>

#include <variant>

namespace kc::forms {

namespace {

using platform::ControlPlace;
using namespace Qt::StringLiterals;

frmMain::FileDialogHook& fileDialogHook()
{
    static frmMain::FileDialogHook hook;
    return hook;
}

// One lambda for each kind of outcome, for std::visit.
template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Deduction from the lambdas: C++20 deduces it for aggregates, clang before 17 does not.
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

constexpr platform::TwipsRect windowPlace{1890, 4305, 8790, 1800};

// Controls in their tab order.
constexpr ControlPlace controlPlaces[] = {
    {"txtMonth1", {600, 120, 495, 270}},    // 0
    {"Label1", {1200, 120, 855, 270}},      // 1
    {"txtSave1", {2160, 120, 1095, 270}},   // 2
    {"Label2", {3360, 120, 615, 270}},      // 3
    {"txtSpread1", {4080, 120, 495, 270}},  // 4
    {"Label3", {4680, 120, 855, 270}},      // 5
    {"txtSpread2", {600, 480, 495, 270}},   // 6
    {"Label4", {1200, 480, 975, 270}},      // 7
    {"Label5", {2880, 480, 855, 270}},      // 8
    {"Label6", {4920, 480, 1095, 270}},     // 9
    {"txtYear2", {2160, 480, 615, 270}},    // 10
    {"txtRemoney2", {3840, 480, 975, 270}}, // 11
    {"txtYear1", {5640, 120, 615, 270}},    // 12
    {"Label7", {6360, 120, 1455, 270}},     // 13
    {"txtMonth2", {6000, 480, 495, 270}},   // 14
    {"Label8", {6600, 480, 2175, 270}},     // 15
    {"txtMonth3", {600, 840, 495, 270}},    // 16
    {"Label9", {1200, 840, 735, 270}},      // 17
    {"txtSave3", {2160, 840, 735, 270}},    // 18
    {"Label10", {3000, 840, 1095, 270}},    // 19
    {"txtYear3", {4200, 840, 615, 270}},    // 20
    {"Label11", {4920, 840, 615, 270}},     // 21
    {"txtRemoney3", {5640, 840, 735, 270}}, // 22
    {"Label12", {6480, 840, 2055, 270}},    // 23
    {"Option1", {240, 120, 255, 270}},      // 24
    {"Option2", {240, 480, 255, 270}},      // 25
    {"Option3", {240, 840, 255, 270}},      // 26
    {"cmdCalc", {120, 1320, 7215, 375}},    // 27
    {"cmdEnd", {7560, 1320, 735, 375}},     // 28
};

} // namespace

frmMain* frmMain::Show()
{
    return SingleWindow<frmMain>::Show([] {
        auto* window = new frmMain;
        window->Form_Load();
        return window;
    });
}

frmMain* frmMain::Current()
{
    return SingleWindow<frmMain>::Current();
}

frmMain::~frmMain()
{
    if (CurrentPlanKeeper() == this)
        SetPlanKeeper(nullptr);
}

frmMain::frmMain()
{
    SetPlanKeeper(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("KobutaCalc"));
    setWindowIcon(resources::AppIcon());

    mnuVer = MakeMenuEntry(menuBar(), "mnuVer", QStringLiteral("バージョン"));
    mnuFile = menuBar()->addMenu(u"ファイル"_s);
    mnuFile->setObjectName(u"mnuFile"_s);
    const auto fileEntry = [this](const char* name, const QString& caption, const QKeySequence& keys) {
        QAction* entry = mnuFile->addAction(caption);
        entry->setObjectName(QString::fromLatin1(name));
        entry->setShortcut(keys);
        return entry;
    };
    mnuOpen = fileEntry("mnuOpen", u"開く…"_s, QKeySequence::Open);
    mnuSave = fileEntry("mnuSave", u"上書き保存"_s, QKeySequence::Save);
    mnuSaveAs = fileEntry("mnuSaveAs", u"名前を付けて保存…"_s, QKeySequence(u"Ctrl+Shift+S"_s));
    mnuLastPlan = fileEntry("mnuLastPlan", u"前回の計画"_s, QKeySequence());
    mnuLastPlan->setStatusTip(u"最後に計算した計画を開きます"_s);
    platform::SetUpMenuBarKeys(menuBar());

    // The client scrolls only when the screen cannot hold the whole window
    // (a large scale on a small screen).
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("scroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(false);
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("client"));
    scroller->setWidget(client);
    setCentralWidget(scroller);

    // Created in tab order, which is also the order of the focus chain.
    txtMonth1 = MakeBox(client, "txtMonth1", QStringLiteral("1"), AccessibleName(Quantity::Month));
    Label1 = MakeLabel(client, "Label1", QStringLiteral("ヶ月毎に"));
    txtSave1 = MakeBox(client, "txtSave1", QString(), AccessibleName(Quantity::Save));
    Label2 = MakeLabel(client, "Label2", QStringLiteral("円ずつ"));
    txtSpread1 = MakeBox(client, "txtSpread1", QString(), AccessibleName(Quantity::Spread));
    Label3 = MakeLabel(client, "Label3", QStringLiteral("%の年利で"));
    txtSpread2 = MakeBox(client, "txtSpread2", QString(), AccessibleName(Quantity::Spread));
    Label4 = MakeLabel(client, "Label4", QStringLiteral("%の年利で"));
    Label5 = MakeLabel(client, "Label5", QStringLiteral("年間運用し"));
    Label6 = MakeLabel(client, "Label6", QStringLiteral("円にするには"));
    txtYear2 = MakeBox(client, "txtYear2", QString(), AccessibleName(Quantity::Year));
    txtRemoney2 = MakeBox(client, "txtRemoney2", QString(), AccessibleName(Quantity::Remoney));
    txtYear1 = MakeBox(client, "txtYear1", QString(), AccessibleName(Quantity::Year));
    Label7 = MakeLabel(client, "Label7", QStringLiteral("年貯めるといくら？"));
    txtMonth2 = MakeBox(client, "txtMonth2", QStringLiteral("１"), AccessibleName(Quantity::Month));
    Label8 = MakeLabel(client, "Label8", QStringLiteral("ヶ月毎にいくらずつ貯める？"));
    txtMonth3 = MakeBox(client, "txtMonth3", QStringLiteral("１"), AccessibleName(Quantity::Month));
    Label9 = MakeLabel(client, "Label9", QStringLiteral("ヶ月に"));
    txtSave3 = MakeBox(client, "txtSave3", QString(), AccessibleName(Quantity::Save));
    Label10 = MakeLabel(client, "Label10", QStringLiteral("円ずつ貯めて"));
    txtYear3 = MakeBox(client, "txtYear3", QString(), AccessibleName(Quantity::Year));
    Label11 = MakeLabel(client, "Label11", QStringLiteral("年間で"));
    txtRemoney3 = MakeBox(client, "txtRemoney3", QString(), AccessibleName(Quantity::Remoney));
    Label12 = MakeLabel(client, "Label12", QStringLiteral("円にするには年利何%？"));
    // The captions stay hidden behind the narrow width: the row's sentence is the label.
    Option1 = MakeOption(client, "Option1", QStringLiteral("Option1"), QStringLiteral("積み立てた最終金額を求める"));
    Option2 = MakeOption(client, "Option2", QStringLiteral("Option2"), QStringLiteral("毎回の積立額を求める"));
    Option3 = MakeOption(client, "Option3", QStringLiteral("Option3"), QStringLiteral("必要な年利を求める"));
    cmdCalc = MakeButton(client, "cmdCalc", QStringLiteral("なんぼやねん！！"));
    cmdEnd = MakeButton(client, "cmdEnd", QStringLiteral("終了"));
    Option1->setChecked(true);

    platform::PlaceControls(client, controlPlaces);
    platform::PlaceWindow(this, client, windowPlace);
    // A larger font widens the layout, but not the option buttons' circles:
    // their captions stay hidden behind the narrow width.
    const auto narrowOptions = [this] {
        for (QRadioButton* option : {Option1, Option2, Option3}) {
            const QStyle* style = option->style();
            const int room = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option) +
                style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option);
            if (option->width() > room)
                option->resize(room, option->height());
        }
    };
    narrowOptions();
    platform::WhenLaidOutAgain(client, narrowOptions);

    // `clicked` only: selecting the row that is already selected changes nothing.
    connect(Option1, &QRadioButton::clicked, this, &frmMain::Option1_Click);
    connect(Option2, &QRadioButton::clicked, this, &frmMain::Option2_Click);
    connect(Option3, &QRadioButton::clicked, this, &frmMain::Option3_Click);
    connect(cmdCalc, &QPushButton::clicked, this, &frmMain::cmdCalc_Click);
    connect(cmdEnd, &QPushButton::clicked, this, &frmMain::cmdEnd_Click);
    connect(mnuVer, &QAction::triggered, this, &frmMain::mnuVer_Click);
    connect(mnuOpen, &QAction::triggered, this, &frmMain::mnuOpen_Click);
    connect(mnuSave, &QAction::triggered, this, &frmMain::mnuSave_Click);
    connect(mnuSaveAs, &QAction::triggered, this, &frmMain::mnuSaveAs_Click);
    connect(mnuLastPlan, &QAction::triggered, this, &frmMain::mnuLastPlan_Click);
    // Another window of the program may have changed the list or the last plan.
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMain::refreshFileMenu);
    refreshFileMenu();

    // Enter presses the focused button (なんぼやねん！！ or 終了), as Space does;
    // in a box or on an option it does nothing, as before.
    platform::PressButtonsOnEnter(this);
    platform::ShowFocusFromStart(this);

    txtMonth1->setFocus();
}

std::array<QLineEdit*, 4> frmMain::rowBoxes(int mode) const
{
    std::array<QLineEdit*, 4> boxes{};
    if (mode < ModeNumber(Modes.front()) || mode > ModeNumber(Modes.back()))
        return boxes;
    // A row's boxes are named by their quantity and the row's number: txtSave3.
    const RowQuantities row = RowOf(static_cast<Mode>(mode));
    for (std::size_t i = 0; i < row.size(); ++i)
        boxes[i] = findChild<QLineEdit*>(BoxName(row[i]) + QString::number(mode));
    return boxes;
}

void frmMain::Form_Load()
{
    Clear();
}

void frmMain::Clear()
{
    enableRow(ModeNumber(Mode::FinalAmount));
    CalcData.Mode = ModeNumber(Mode::FinalAmount);
}

void frmMain::Selection()
{
    CalcData.Mode = CalcData.Choice;
    enableRow(CalcData.Mode);
}

void frmMain::enableRow(int mode)
{
    for (const Mode row : Modes) {
        for (QLineEdit* box : rowBoxes(ModeNumber(row)))
            box->setEnabled(ModeNumber(row) == mode);
    }
}

void frmMain::Option1_Click()
{
    CalcData.Choice = ModeNumber(Mode::FinalAmount);
    Selection();
}

void frmMain::Option2_Click()
{
    CalcData.Choice = ModeNumber(Mode::Installment);
    Selection();
}

void frmMain::Option3_Click()
{
    CalcData.Choice = ModeNumber(Mode::Rate);
    Selection();
}

void frmMain::cmdCalc_Click()
{
    const Int16 mode = CalcData.Mode;
    RowTexts texts;
    const std::array<QLineEdit*, 4> boxes = rowBoxes(mode);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // A mode without a row has no boxes; Calculate answers NoMode for it.
        if (boxes[i])
            texts[i] = boxes[i]->text().toStdString();
    }

    std::visit(Overloaded{
                   [this](const CalcDone&) {
                       lastKept_ = CurrentPlan();
                       const QString problem = KeepLastPlan(*lastKept_);
                       mnuLastPlan->setEnabled(true);
                       ShowResult(CalcData);
                       tellLastPlanProblem(problem);
                   },
                   [this](const CalcMissingInput&) { ShowInputError(this); },
                   [this](const CalcError& error) { ShowCalcError(this, error); },
                   [](const CalcNoMode&) {},
               },
               Calculate(mode, texts));
}

void frmMain::cmdEnd_Click()
{
    close();
}

void frmMain::mnuVer_Click()
{
    frmVersion::Show();
}

} // namespace kc::forms

namespace kc::forms {

void frmMain::SetFileDialogHook(FileDialogHook hook)
{
    fileDialogHook() = std::move(hook);
}

planfile::PlanDocument frmMain::CurrentPlan() const
{
    planfile::PlanDocument document = plan_;
    document.Format = planfile::FormatVersion;
    const Mode mode = Option3->isChecked() ? Mode::Rate : Option2->isChecked() ? Mode::Installment : Mode::FinalAmount;
    document.Input.Mode = ModeNumber(mode);
    std::size_t i = 0;
    for (const Mode row : Modes) {
        for (const QLineEdit* box : rowBoxes(ModeNumber(row)))
            document.Input.Boxes[i++] = box->text();
    }
    return document;
}

bool frmMain::OpenPlan(const QString& path)
{
    PlanFileRead read = ReadPlanFile(path);
    if (!read.Document) {
        ShowPlanOpenError(this, path, read.Problem);
        return false;
    }
    plan_ = std::move(*read.Document);
    std::size_t i = 0;
    for (const Mode row : Modes) {
        for (QLineEdit* box : rowBoxes(ModeNumber(row)))
            box->setText(plan_.Input.Boxes[i++]);
    }
    // As a click on the row's option button would.
    const int mode = plan_.Input.Mode;
    (mode == ModeNumber(Mode::Rate)              ? Option3
         : mode == ModeNumber(Mode::Installment) ? Option2
                                                 : Option1)
        ->setChecked(true);
    CalcData.Choice = static_cast<Int16>(mode);
    Selection();
    rowBoxes(mode)[0]->setFocus();

    // The last plan is kept by every calculation: 上書き保存 asks for a name
    // rather than writing over it.
    const bool lastPlan = QFileInfo(path).absoluteFilePath() == QFileInfo(LastPlanPath()).absoluteFilePath();
    planPath_ = lastPlan ? QString() : QFileInfo(path).absoluteFilePath();
    if (lastPlan)
        lastKept_ = plan_;
    if (!lastPlan)
        RememberRecentPlan(path);
    refreshFileMenu();
    return true;
}

bool frmMain::saveTo(const QString& path)
{
    const planfile::PlanDocument document = CurrentPlan();
    bool written = false;
    const QString problem = SavePlanFile(path, document, &written);
    // A plan with conditions that would not open again is not written at
    // all: never the old conditions in place of the ones typed.
    if (!problem.isEmpty())
        ShowPlanSaveError(this, path, problem);
    if (!written)
        return false;
    plan_ = document;
    planPath_ = QFileInfo(path).absoluteFilePath();
    RememberRecentPlan(path);
    refreshFileMenu();
    return true;
}

void frmMain::KeepGrowthConditions(const planfile::GrowthConditions& conditions,
                                   const QList<planfile::PinnedPlan>& pins)
{
    plan_.Conditions = conditions;
    plan_.Pins = pins;
}

void frmMain::KeepLastPlanConditions()
{
    if (!lastKept_)
        return;
    planfile::PlanDocument document = *lastKept_;
    document.Conditions = plan_.Conditions;
    document.Pins = plan_.Pins;
    // Conditions a file cannot hold leave the calculation's plan as it was
    // kept: the next calculation, which keeps them, says so.
    if (!planfile::ReadPlan(planfile::WritePlan(document)).ok())
        return;
    lastKept_ = document;
    // A window closing is no moment for a message: 前回の計画 says why, and
    // so does the next calculation that cannot keep its plan either.
    if (KeepLastPlan(*lastKept_).isEmpty())
        toldLastPlanProblem_.clear();
}

void frmMain::tellLastPlanProblem(const QString& problem)
{
    // Once for each reason, not after every calculation.
    if (problem.isEmpty() || problem == toldLastPlanProblem_) {
        toldLastPlanProblem_ = problem;
        return;
    }
    toldLastPlanProblem_ = problem;
    platform::ShowWarning(
        this, u"前回の計画"_s,
        u"この計算の計画を「前回の計画」として残せませんでした。\n%1\n"
        u"計算の結果はそのまま使えます。「前回の計画」で古い計画が開くことはありません。"_s.arg(problem));
}

void frmMain::PlanSavedAs(const QString& path, const planfile::PlanDocument& document)
{
    plan_ = document;
    planPath_ = QFileInfo(path).absoluteFilePath();
    RememberRecentPlan(path);
    refreshFileMenu();
}

void frmMain::mnuOpen_Click()
{
    const QString folder = planPath_.isEmpty() ? LastFolder() : QFileInfo(planPath_).absolutePath();
    const QString path = fileDialogHook()
        ? fileDialogHook()(false, folder)
        : QFileDialog::getOpenFileName(this, u"計画を開く"_s, folder, PlanFileFilter());
    if (path.isEmpty())
        return;
    RememberFolder(path);
    OpenPlan(path);
}

void frmMain::mnuSave_Click()
{
    if (planPath_.isEmpty())
        mnuSaveAs_Click();
    else
        saveTo(planPath_);
}

void frmMain::mnuSaveAs_Click()
{
    const QString suggested =
        planPath_.isEmpty() ? QDir(LastFolder()).filePath(u"積立の計画.%1"_s.arg(PlanSuffix())) : planPath_;
    QString path;
    if (fileDialogHook()) {
        path = fileDialogHook()(true, suggested);
    } else {
        // The dialog adds the suffix itself, so that it asks before replacing
        // the file that will really be written.
        QFileDialog dialog(this, u"名前を付けて保存"_s, suggested, PlanFileFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(PlanSuffix());
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.selectedFiles().value(0);
    }
    if (path.isEmpty())
        return;
    // A name without the suffix would not open from the file manager.
    if (QFileInfo(path).suffix().compare(PlanSuffix(), Qt::CaseInsensitive) != 0)
        path += u'.' + PlanSuffix();
    RememberFolder(path);
    saveTo(path);
}

void frmMain::mnuLastPlan_Click()
{
    const QString path = LastPlanPath();
    // The file there, if any, is older than the last calculation.
    if (const QString problem = LastPlanProblem(); !problem.isEmpty()) {
        platform::ShowWarning(this, u"前回の計画"_s,
                              u"最後に計算した計画は「前回の計画」として残せませんでした。\n%1\n"
                              u"それより古い計画は、前回の計画としては開きません。"_s.arg(problem));
        return;
    }
    if (!QFile::exists(path)) {
        platform::ShowWarning(this, u"前回の計画"_s,
                              u"前回の計画はまだありません。計算すると、その計画がここに残ります。"_s);
        refreshFileMenu();
        return;
    }
    OpenPlan(path);
}

void frmMain::refreshFileMenu()
{
    // Also where it could not be kept: the entry then says why.
    mnuLastPlan->setEnabled(QFile::exists(LastPlanPath()) || !LastPlanProblem().isEmpty());
    // Later, not now: this may run inside the triggered signal of one of them.
    for (QAction* entry : std::as_const(mnuRecent)) {
        mnuFile->removeAction(entry);
        entry->deleteLater();
    }
    mnuRecent.clear();
    if (recentSeparator_) {
        mnuFile->removeAction(recentSeparator_);
        recentSeparator_->deleteLater();
        recentSeparator_ = nullptr;
    }

    const QStringList recent = RecentPlans();
    if (recent.isEmpty())
        return;
    recentSeparator_ = mnuFile->addSeparator();
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        // "&1 name": the digit is the entry's access key.
        QAction* entry = mnuFile->addAction(u"&%1 %2"_s.arg(i + 1).arg(QFileInfo(path).fileName()));
        entry->setObjectName(u"mnuRecent%1"_s.arg(i + 1));
        entry->setStatusTip(QDir::toNativeSeparators(path));
        entry->setToolTip(QDir::toNativeSeparators(path));
        connect(entry, &QAction::triggered, this, [this, path] {
            // A file that is gone or damaged leaves the list once the user is told.
            if (!OpenPlan(path)) {
                ForgetRecentPlan(path);
                refreshFileMenu();
            }
        });
        mnuRecent.append(entry);
    }
}

} // namespace kc::forms
