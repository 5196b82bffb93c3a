// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FailureText.h"

#include "Controls.h"
#include "ErrPros.h"
#include "MessageBox.h"

#include <cerrno>

namespace kc::forms {

QString CalcErrorTitle()
{
    return QStringLiteral("計算エラー");
}

QString PrintErrorTitle()
{
    return QStringLiteral("印刷エラー");
}

QString FailureText(const CalcError& error)
{
    // Here no box is to blame: the plan itself leaves the rate open.
    if (error.kind() == Failure::RateNotDetermined)
        return QStringLiteral("この条件ではどの年利でも成り立つため、年利がひとつに決まりません。");
    const QString name = QuantityName(error.quantity());
    if (name.isEmpty()) {
        switch (error.kind()) {
        case Failure::NotANumber: return QStringLiteral("数値として読めない値があります。");
        case Failure::Overflow: return QStringLiteral("計算の途中で値が扱える範囲を超えました。");
        case Failure::DivisionByZero: return QStringLiteral("計算の途中で0で割ることになりました。");
        case Failure::NoResult: return QStringLiteral("この条件では計算の結果が求まりません。");
        case Failure::RateNotDetermined: break;
        }
        return QStringLiteral("計算できませんでした。");
    }
    switch (error.kind()) {
    case Failure::NotANumber: return QStringLiteral("%1が数値として読めません。").arg(name);
    case Failure::Overflow: return QStringLiteral("%1が扱える範囲を超えています。").arg(name);
    case Failure::DivisionByZero: return QStringLiteral("%1の値では0で割ることになり、計算できません。").arg(name);
    case Failure::NoResult: return QStringLiteral("%1の値では計算の結果が求まりません。").arg(name);
    case Failure::RateNotDetermined: break;
    }
    return QStringLiteral("%1の値では計算できませんでした。").arg(name);
}

QString SaveErrorTitle()
{
    return QStringLiteral("保存エラー");
}

namespace {

QString saveStepText(platform::SaveStep step)
{
    using platform::SaveStep;
    switch (step) {
    case SaveStep::None: break;
    case SaveStep::Open: return QStringLiteral("保存先にファイルを作れませんでした");
    case SaveStep::Write: return QStringLiteral("ファイルを最後まで書き込めませんでした");
    case SaveStep::Flush: return QStringLiteral("書き込んだファイルを閉じられませんでした");
    case SaveStep::Sync: return QStringLiteral("ファイルをディスクへ書き出せませんでした");
    case SaveStep::Replace: return QStringLiteral("新しいファイルを元のファイルと置き換えられませんでした");
    }
    return {};
}

// The reasons a user can act on, in their words; the system's own words
// follow in brackets for every reason.
QString errnoText(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("ディスクの空き容量が足りません");
    case EDQUOT: return QStringLiteral("ディスクの使用量の上限に達しました");
    case EACCES:
    case EPERM: return QStringLiteral("書き込む権限がありません");
    case EROFS: return QStringLiteral("読み取り専用の場所です");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("保存先のフォルダーがありません");
    case EISDIR: return QStringLiteral("同じ名前のフォルダーがあります");
    case ENAMETOOLONG: return QStringLiteral("ファイル名が長すぎます");
    case EIO: return QStringLiteral("ディスクの読み書きでエラーが起きました");
    default: return {};
    }
}

} // namespace

QString SaveFailureText(const platform::SaveResult& result)
{
    if (result.ok())
        return {};
    QString reason = errnoText(result.error);
    if (!result.reason.isEmpty())
        reason = reason.isEmpty() ? result.reason : QStringLiteral("%1（%2）").arg(reason, result.reason);
    QString text = QStringLiteral("「%1」に保存できませんでした。\n%2").arg(result.path, saveStepText(result.failed));
    text += reason.isEmpty() ? QStringLiteral("。") : QStringLiteral("：%1。").arg(reason);
    text += result.hadOldFile ? QStringLiteral("\n元のファイルは変更していません。")
                              : QStringLiteral("\nファイルは作られていません。");
    return text;
}

QString PrintOutcomeText(const report::PrintOutcome& outcome, const QString& document)
{
    using report::PrintStatus;
    const QString where = outcome.printer.isEmpty() ? QString() : QStringLiteral("「%1」").arg(outcome.printer);
    switch (outcome.status) {
    case PrintStatus::Printed:
    case PrintStatus::Cancelled: return {};
    case PrintStatus::NotStarted:
        return QStringLiteral("%1で印刷を始められませんでした。何も印刷していません。")
            .arg(where.isEmpty() ? QStringLiteral("プリンター") : where);
    case PrintStatus::NotFinished:
        return QStringLiteral("%1へ印刷を送れませんでした。何も印刷していません。")
            .arg(where.isEmpty() ? QStringLiteral("プリンター") : where);
    case PrintStatus::NotAccepting:
        return QStringLiteral("プリンター%1が印刷を受け付けていないため、印刷できませんでした。\n"
                              "プリンターの設定を確かめてから、もう一度印刷してください。")
            .arg(where);
    case PrintStatus::NoAnswer:
        if (outcome.maybeQueued)
            return QStringLiteral("印刷サービスが応答しません。%1へ送った%2が印刷されるかどうか分かりません。\n"
                                  "プリンターの状態を確かめてください。")
                .arg(where, document);
        return QStringLiteral("印刷サービスが応答しないため、印刷できませんでした。\n"
                              "しばらくしてから、もう一度印刷してください。");
    case PrintStatus::Refused:
        if (outcome.serviceText.isEmpty())
            return QStringLiteral("プリンター%1が印刷を受け付けませんでした。").arg(where);
        return QStringLiteral("プリンター%1が印刷を受け付けませんでした。\n（%2）").arg(where, outcome.serviceText);
    case PrintStatus::Busy:
        return QStringLiteral("前の印刷をまだプリンターへ送っています。終わってから、もう一度印刷してください。");
    case PrintStatus::PageTooSmall: {
        const QString paper =
            outcome.paper.isEmpty() ? QStringLiteral("用紙") : QStringLiteral("用紙（%1）").arg(outcome.paper);
        if (!outcome.misfit.isEmpty())
            return QStringLiteral("%1に「%2」が入りきらないため、%3を印刷しませんでした。\n"
                                  "大きな用紙を選んで、もう一度印刷してください。")
                .arg(paper, outcome.misfit, document);
        return QStringLiteral("%1が小さすぎて%2が入らないため、印刷しませんでした。").arg(paper, document);
    }
    case PrintStatus::NotSaved: return SaveFailureText(outcome.save);
    case PrintStatus::NotSpooled: {
        platform::SaveResult temporary = outcome.save;
        temporary.hadOldFile = false;
        return QStringLiteral("印刷用の一時ファイルを書き込めなかったため、%1へは何も送っていません。\n%2")
            .arg(where.isEmpty() ? QStringLiteral("プリンター") : where, SaveFailureText(temporary));
    }
    case PrintStatus::CalcFailed:
        if (outcome.error)
            return QStringLiteral("%1を印刷できませんでした。\n%2").arg(document, FailureText(*outcome.error));
        return QStringLiteral("%1を印刷できませんでした。").arg(document);
    }
    return QStringLiteral("印刷できませんでした。");
}

void ShowInputError(QWidget* parent)
{
    platform::ShowWarning(parent, ErrPros::InputErrorTitle(), ErrPros::InputErrorText());
}

void ShowCalcError(QWidget* parent, const CalcError& error)
{
    platform::ShowWarning(parent, CalcErrorTitle(), FailureText(error));
}

void ShowTablesError(QWidget* parent, const CalcError& error)
{
    platform::ShowWarning(parent, CalcErrorTitle(),
                          QStringLiteral("一覧表を作れませんでした。\n%1").arg(FailureText(error)));
}

void ShowSaveError(QWidget* parent, const platform::SaveResult& result)
{
    if (!result.ok())
        platform::ShowWarning(parent, SaveErrorTitle(), SaveFailureText(result));
}

QString PrintWaitingText(const report::PrintOutcome& outcome, const QString& document)
{
    if (outcome.status != report::PrintStatus::Printed || !outcome.waiting)
        return {};
    const QString text = QStringLiteral("%1をプリンター「%2」へ送りました。\n"
                                        "プリンターが印刷できない状態のため、印刷は順番を待っています。")
                             .arg(document, outcome.printer);
    if (outcome.printerState.isEmpty())
        return text;
    return text + QStringLiteral("\nプリンターの状態：%1").arg(outcome.printerState);
}

void ShowPrintOutcome(QWidget* parent, const report::PrintOutcome& outcome, const QString& document)
{
    // Nothing failed: the job is in the queue and prints once the printer can.
    if (const QString waiting = PrintWaitingText(outcome, document); !waiting.isEmpty()) {
        platform::ShowInformation(parent, QStringLiteral("印刷"), waiting);
        return;
    }
    const QString text = PrintOutcomeText(outcome, document);
    if (text.isEmpty())
        return;
    const bool calculation = outcome.status == report::PrintStatus::CalcFailed;
    const bool saving = outcome.status == report::PrintStatus::NotSaved;
    platform::ShowWarning(parent, calculation ? CalcErrorTitle() : saving ? SaveErrorTitle() : PrintErrorTitle(), text);
}

} // namespace kc::forms
