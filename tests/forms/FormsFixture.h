// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What every window test shares: messages captured instead of shown, a
// watchdog that turns a hanging modal loop into a failure, a clean slate
// (no window open, CalcData zero) around every test function, and a failure
// for every toolkit warning but the offscreen platform's about raise().

#include "FailureText.h"
#include "MessageBox.h"
#include "Module1.h"
#include "Startup.h"
#include "ToolkitWarnings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

struct Message {
    QString title;
    QString text;
};

class FormsFixture {
public:
    QList<Message> messages;

    FormsFixture()
    {
        watchdog_.setSingleShot(true);
        watchdog_.callOnTimeout([this] {
            // A modal loop that nobody ends would hang the test: end every window.
            watchdogFired_ = true;
            QApplication::closeAllWindows();
        });
    }

    // Call from initTestCase(): the same set-up as the program's start.
    void setUpApplication()
    {
        kc::forms::SetUpApplication();
        kc::testing::DropOffscreenRaiseWarning();
        // A test closes windows without running the application's loop: no quitting.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // Call from init().
    void begin()
    {
        kc::testing::FailOnWarnings();
        messages.clear();
        kc::CalcData = kc::CalcDataType{};
        kc::platform::SetMessageHook([this](const QString& title, const QString& text) {
            messages.append({title, text});
        });
        watchdogFired_ = false;
        watchdog_.start(15000);
    }

    // Call from cleanup(): closes what a test left open and deletes it.
    void end()
    {
        watchdog_.stop();
        kc::platform::SetMessageHook({});
        QApplication::closeAllWindows();
        flushDeletes();
        QVERIFY2(!watchdogFired_, "a modal window stayed open until the watchdog closed it");
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Runs the deletions that closing windows posted.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Runs `step` from the event loop as soon as a modal loop starts waiting.
    static void whenWaiting(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

    static void type(QLineEdit* box, const QString& text)
    {
        box->clear();
        for (QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(box, ch.toLatin1());
            else // full-width digits: keyClick knows ASCII keys only
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

private:
    QTimer watchdog_;
    bool watchdogFired_ = false;
};
