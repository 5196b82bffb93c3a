// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Warnings in the GUI suites: each one fails the test that caused it, but
// for the two the offscreen platform prints whenever a window is brought to
// the front or a shown window changes its fixed size, which say nothing
// about the program.

#include <QRegularExpression>
#include <QString>
#include <QTest>

namespace kc::testing {

// Call from initTestCase(), once Qt Test has its message handler: drops
// those two warnings and hands every other message on.
inline void DropOffscreenRaiseWarning()
{
    static QtMessageHandler next = nullptr;
    static const bool installed = [] {
        next = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (type == QtWarningMsg &&
                (message == QStringLiteral("This plugin does not support raise()") ||
                 message == QStringLiteral("This plugin does not support propagateSizeHints()")))
                return;
            next(type, context, message);
        });
        return true;
    }();
    Q_UNUSED(installed);
}

// Call from init(): any other warning fails the test function.
inline void FailOnWarnings()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

} // namespace kc::testing
