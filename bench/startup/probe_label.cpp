// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// A second yardstick: an empty Qt window with one Japanese label in the
// default font, the least that any window showing Japanese text costs.

#include "FirstShown.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("こぶた計算")));
    window.show();
    new FirstShown(&window);
    return app.exec();
}
