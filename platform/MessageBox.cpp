// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MessageBox.h"

#include <QMessageBox>

namespace kc::platform {

namespace {
MessageHook& hook()
{
    static MessageHook instance;
    return instance;
}

AnswerHook& answerHook()
{
    static AnswerHook instance;
    return instance;
}
} // namespace

void ShowWarning(QWidget* parent, const QString& title, const QString& text)
{
    if (hook()) {
        hook()(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowInformation(QWidget* parent, const QString& title, const QString& text)
{
    if (hook()) {
        hook()(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool AskOkCancel(QWidget* parent, const QString& title, const QString& text)
{
    if (hook() || answerHook()) {
        if (hook())
            hook()(title, text);
        return answerHook() ? answerHook()(title, text) : true;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void SetAnswerHook(AnswerHook newHook)
{
    answerHook() = std::move(newHook);
}

void SetMessageHook(MessageHook newHook)
{
    hook() = std::move(newHook);
}

} // namespace kc::platform
