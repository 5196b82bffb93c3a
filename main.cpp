// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    kc::forms::SetApplicationIdentity();
    // --help and --version answer on the terminal, with or without a display.
    if (kc::forms::AsksForTextOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        kc::forms::LoadToolkitTranslations();
        kc::forms::ProcessCommandLine(app);
        return 0;
    }
    QApplication app(argc, argv);
    kc::forms::SetUpApplication();
    const QString plan = kc::forms::ProcessCommandLine(app);
    kc::forms::ShowMainWindow(plan);
    return app.exec();
}
