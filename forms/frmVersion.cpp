// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frmVersion.h"

#include "AppIcon.h"
#include "Controls.h"
#include "SingleWindow.h"
#include "Twips.h"
#include "WindowAccessibility.h"
#include "WindowKeys.h"

#include <QLabel>
#include <QPushButton>

namespace kc::forms {

namespace {

using platform::ControlPlace;

constexpr platform::TwipsRect windowPlace{2910, 2190, 3945, 1185};

constexpr ControlPlace controlPlaces[] = {
    // 1695 twips would cut the caption's end in the Japanese font: it is
    // as wide as its text needs, well inside the window.
    {"Label1", {120, 240, 1935, 255}},
    {"Label2", {0, 480, 3855, 255}},
    {"cmdOk", {0, 840, 3855, 300}},
};

} // namespace

frmVersion* frmVersion::Show()
{
    return SingleWindow<frmVersion>::Show([] { return new frmVersion; });
}

frmVersion* frmVersion::Current()
{
    return SingleWindow<frmVersion>::Current();
}

frmVersion::frmVersion() : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmVersion"));
    platform::SetAccessibleWindowRole(this, QAccessible::Dialog);
    setWindowTitle(QStringLiteral("Ver 3.0"));
    // The window has no icon of its own: it shows the program's.
    setWindowIcon(resources::AppIcon());

    cmdOk = MakeButton(this, "cmdOk", QStringLiteral("OK"));
    Label1 = MakeLabel(this, "Label1", QStringLiteral("KOBUTA－Calc VER1.1"));
    Label2 = MakeLabel(this, "Label2", QStringLiteral("結果はめやすです。実際とは異なることがあります。"));

    platform::PlaceControls(this, controlPlaces);
    platform::PlaceWindow(this, this, windowPlace);

    connect(cmdOk, &QPushButton::clicked, this, &frmVersion::cmdOk_Click);
    platform::PressButtonsOnEnter(this);
    platform::CloseOnEscape(this);
    platform::ShowFocusFromStart(this);
    cmdOk->setFocus();
}

void frmVersion::cmdOk_Click()
{
    close();
}

} // namespace kc::forms
