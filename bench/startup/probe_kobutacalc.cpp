// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's own start-up (as main.cpp), quitting once the input window
// has painted its first frame.

#include "FirstShown.h"
#include "Startup.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    kc::forms::SetApplicationIdentity();
    QApplication app(argc, argv);
    kc::forms::SetUpApplication();
    kc::forms::ProcessCommandLine(app);
    kc::forms::ShowMainWindow();
    new FirstShown(kc::forms::frmMain::Current());
    return app.exec();
}
