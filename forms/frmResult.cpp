// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frmResult.h"

#include "AppIcon.h"
#include "Controls.h"
#include "Module1.h"
#include "SingleWindow.h"
#include "Twips.h"
#include "WindowAccessibility.h"
#include "WindowKeys.h"
#include "frmGraph.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kc::forms {

namespace {

using platform::ControlPlace;

constexpr platform::TwipsRect windowPlace{4590, 2895, 2805, 2955};

// The boxes start at 120 twips and are 1035 wide rather than 360 and 735:
// in the Japanese font 735 twips cut the seventh digit, 1035 hold eight.
constexpr ControlPlace controlPlaces[] = {
    {"txtMonth", {120, 240, 1035, 270}}, {"Label1", {1200, 240, 855, 255}},    {"txtSave", {120, 600, 1035, 270}},
    {"Label2", {1200, 600, 1095, 255}},  {"txtSpread", {120, 960, 1035, 270}}, {"Label3", {1200, 960, 975, 255}},
    {"txtYear", {120, 1320, 1035, 270}}, {"Label4", {1200, 1320, 975, 255}},   {"txtRemoney", {120, 1680, 1035, 270}},
    {"Label5", {1200, 1680, 1215, 255}}, {"cmdHyou", {120, 2040, 2535, 375}},  {"cmdCancel", {120, 2520, 2535, 375}},
};

} // namespace

QString RateText(double spread)
{
    // Hundredths of a percent, rounded ties to even, then shown as a single.
    // The 64-bit integer gives the same digits as the 16-bit one wherever
    // that one holds the rate, and keeps rates beyond 327.67 % showing.
    try {
        const std::int64_t hundredths = DoubleToInt64(spread * 10000.0);
        return QString::fromStdString(SingleText(static_cast<Single>(static_cast<double>(hundredths) / 100.0)));
    } catch (const CalcError&) {
        // Beyond even 64 bits the hundredths are meaningless: the rate as it is.
        return QString::fromStdString(DoubleText(spread * 100.0));
    }
}

frmResult* frmResult::Show(const CalcDataType& plan)
{
    frmResult* window = SingleWindow<frmResult>::Show([] { return new frmResult; });
    // Shown as the answer to a calculation, an open window must show this
    // answer, not the one it opened with.
    window->plan_ = plan;
    window->Form_Load();
    return window;
}

frmResult* frmResult::Current()
{
    return SingleWindow<frmResult>::Current();
}

frmResult::frmResult() : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmResult"));
    platform::SetAccessibleWindowRole(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("結論"));
    setWindowIcon(resources::AppIcon());

    // Created in tab order: the boxes, then the buttons.
    txtMonth = MakeBox(this, "txtMonth", QString(), AccessibleName(Quantity::Month));
    txtSave = MakeBox(this, "txtSave", QString(), AccessibleName(Quantity::Save));
    txtSpread = MakeBox(this, "txtSpread", QString(), AccessibleName(Quantity::Spread));
    txtYear = MakeBox(this, "txtYear", QString(), AccessibleName(Quantity::Year));
    txtRemoney = MakeBox(this, "txtRemoney", QString(), AccessibleName(Quantity::Remoney));
    cmdHyou = MakeButton(this, "cmdHyou", QStringLiteral("一覧表"));
    cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("キャンセル"));
    Label1 = MakeLabel(this, "Label1", QStringLiteral("ヶ月毎に"));
    Label2 = MakeLabel(this, "Label2", QStringLiteral("円ずつ貯めて"));
    Label3 = MakeLabel(this, "Label3", QStringLiteral("%の年利で"));
    Label4 = MakeLabel(this, "Label4", QStringLiteral("年間たつと"));
    Label5 = MakeLabel(this, "Label5", QStringLiteral("円になります"));

    platform::PlaceControls(this, controlPlaces);
    platform::PlaceWindow(this, this, windowPlace);
    platform::WhenLaidOutAgain(this, [this] { FitBoxes(); });

    connect(cmdHyou, &QPushButton::clicked, this, &frmResult::cmdHyou_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmResult::cmdCancel_Click);
    // Enter presses the focused button; Esc closes the window, as キャンセル does.
    platform::PressButtonsOnEnter(this);
    platform::CloseOnEscape(this);
    platform::ShowFocusFromStart(this);

    txtMonth->setFocus();
}

void frmResult::Form_Load()
{
    const auto show = [](QLineEdit* box, const QString& text) {
        box->setText(text);
        box->setCursorPosition(0);
    };
    show(txtMonth, QString::fromStdString(IntegerText(plan_.Month)));
    // Whole yen, ties to even; 64 bits, so that no calculated installment overflows.
    show(txtSave, QString::fromStdString(IntegerText(CurrencyToInt64(plan_.Save))));
    show(txtSpread, RateText(plan_.Spread));
    show(txtYear, QString::fromStdString(IntegerText(plan_.Year)));
    show(txtRemoney, QString::fromStdString(IntegerText(plan_.Remoney)));
    FitBoxes();
}

void frmResult::FitBoxes()
{
    // Every box keeps the layout's width while its number fits; a longer
    // number widens all five alike (one column), the labels and the window
    // moving right with them, so that no digit is ever hidden.
    const QList<QLineEdit*> boxes{txtMonth, txtSave, txtSpread, txtYear, txtRemoney};
    int needed = 0;
    for (const QLineEdit* box : boxes)
        needed = std::max(needed, WidthForWholeText(box));
    const int extra = platform::WidenColumn(QList<QWidget*>(boxes.begin(), boxes.end()), txtMonth->width(), needed,
                                            {Label1, Label2, Label3, Label4, Label5});
    if (extra > 0)
        platform::ResizeClient(this, this, QSize(width() + extra, height()));
}

void frmResult::cmdHyou_Click()
{
    // This window may be gone when the table window returns (its 終了
    // closes both): nothing may follow here.
    frmGraph::ShowModal(this, plan_);
}

void frmResult::cmdCancel_Click()
{
    close();
}

void ShowResult(const CalcDataType& plan)
{
    frmResult::Show(plan);
}

} // namespace kc::forms
