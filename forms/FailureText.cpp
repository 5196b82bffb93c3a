// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FailureText.h"

#include "Controls.h"
#include "ErrPros.h"
#include "MessageBox.h"

#include <cerrno>
#include <cstring>

namespace kc::forms {

QString CalcErrorTitle()
{
    return QStringLiteral("計算エラー");
}

QString PrintErrorTitle()
{
    return QStringLiteral("印刷エラー");
}

// Picks the sentence by kind: RateNotDetermined first, whatever quantity the error carries; then,
// when the quantity has no name (as for Quantity::None), a sentence about the calculation as a
// whole; otherwise one that names the quantity, so the user knows which box to look at.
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
        // Already answered above; here it falls to the general sentence below.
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

// The step of saving that failed, which starts the reason; None and any unlisted value give an
// empty string.
QString saveStepText(platform::SaveStep step)
{
    using platform::SaveStep;
    switch (step) {
    case SaveStep::None: break;
    case SaveStep::Open: return QStringLiteral("保存先にファイルを作れませんでした");
    case SaveStep::Write: return QStringLiteral("ファイルを最後まで書き込めませんでした");
    case SaveStep::Flush: return QStringLiteral("書き込んだファイルを閉じられませんでした");
    case SaveStep::Sync: return QStringLiteral("ファイルをディスクへ書き出せませんでした");
    case SaveStep::Link: return QStringLiteral("保存先のシンボリックリンクをたどれませんでした");
    case SaveStep::Replace: return QStringLiteral("新しいファイルを元のファイルと置き換えられませんでした");
    case SaveStep::SyncFolder: return QStringLiteral("保存先のフォルダーをディスクへ書き出せませんでした");
    }
    return {};
}

// The common causes a user can act on, in their words.
QString errnoText(int error, FileUse use)
{
    // The same number reads differently by use: ENOENT is the file itself when reading but the
    // target folder when writing, and the permission named follows the use.
    const bool reading = use == FileUse::Reading;
    switch (error) {
    case ENOSPC: return QStringLiteral("ディスクの空き容量が足りません");
    case EDQUOT: return QStringLiteral("ディスクの使用量の上限に達しました");
    case EACCES:
    case EPERM:
        return reading ? QStringLiteral("読み取りの権限がありません") : QStringLiteral("書き込みの権限がありません");
    case EROFS: return QStringLiteral("読み取り専用の場所です");
    case ENOENT:
        return reading ? QStringLiteral("ファイルがありません") : QStringLiteral("保存先のフォルダーがありません");
    case ENOTDIR: return QStringLiteral("フォルダーのはずの名前がファイルです");
    case EISDIR:
        return reading ? QStringLiteral("ファイルではなくフォルダーです")
                       : QStringLiteral("同じ名前のフォルダーがあります");
    case ENAMETOOLONG: return QStringLiteral("ファイル名が長すぎます");
    case ELOOP: return QStringLiteral("シンボリックリンクが多すぎるか循環しています");
    case EIO: return QStringLiteral("ディスクの読み書きでエラーが起きました");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("ファイルが使用中です");
    case EMFILE:
    case ENFILE: return QStringLiteral("開いているファイルが多すぎます");
    case EFBIG: return QStringLiteral("ファイルが大きすぎます");
    case EXDEV: return QStringLiteral("別のディスクをまたいでいます");
    case ENXIO:
    case ENODEV: return QStringLiteral("装置がありません");
    // An empty answer tells callers this number has no wording of its own; SystemErrorText then
    // falls back to the system's text alone.
    default: return {};
    }
}

} // namespace

QString SystemErrorText(int error, FileUse use)
{
    // No system text is asked for 0, so an error of 0 with no known cause gives an empty string.
    const QString words = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QString();
    const QString cause = errnoText(error, use);
    if (cause.isEmpty())
        return words;
    // With both present, the user's words come first and the system's follow in parentheses:
    // ENOSPC gives the free-space sentence and then strerror's text.
    return words.isEmpty() ? cause : QStringLiteral("%1（%2）").arg(cause, words);
}

QString SaveFailureReason(const platform::SaveResult& result)
{
    using platform::SaveStep;
    // The cause is chosen in order: a symlink refused with EACCES, then an error number with its
    // own wording, then the reason the save itself recorded.
    QString cause;
    if (result.failed == SaveStep::Link && result.error == EACCES)
        // fs.protected_symlinks' rule: say whose link it is, not a missing permission.
        cause = QStringLiteral("誰でも書き込める共有フォルダーにある、他のユーザーのシンボリックリンクです");
    else if (!errnoText(result.error, FileUse::Writing).isEmpty())
        cause = SystemErrorText(result.error, FileUse::Writing);
    else
        cause = result.reason;
    const QString step = saveStepText(result.failed);
    // With no cause the step stands alone; otherwise the step and the cause are joined by a colon.
    return cause.isEmpty() ? step : QStringLiteral("%1：%2").arg(step, cause);
}

QString SaveFailureText(const platform::SaveResult& result)
{
    // A save that succeeded gives an empty text, which callers read as nothing to show.
    if (result.ok())
        return {};
    // Only the folder sync failed: the file is written, so the text says it was saved and warns
    // that a power cut could lose the content.
    if (result.failed == platform::SaveStep::SyncFolder)
        return QStringLiteral(
                   "「%1」に保存しましたが、%2。\n停電などがあると、保存した内容が失われるおそれがあります。")
            .arg(result.path, SaveFailureReason(result));
    QString text = QStringLiteral("「%1」に保存できませんでした。\n%2。").arg(result.path, SaveFailureReason(result));
    // hadOldFile chooses between saying the original file is unchanged and saying no file was
    // made.
    text += result.hadOldFile ? QStringLiteral("\n元のファイルは変更していません。")
                              : QStringLiteral("\nファイルは作られていません。");
    return text;
}

QString PrintOutcomeText(const report::PrintOutcome& outcome, const QString& document)
{
    using report::PrintStatus;
    // The quoted printer name, or empty when the outcome names none; several messages then put a
    // generic word for the printer in its place.
    const QString where = outcome.printer.isEmpty() ? QString() : QStringLiteral("「%1」").arg(outcome.printer);
    switch (outcome.status) {
    case PrintStatus::Printed:
    // A printed or cancelled job returns an empty text, and ShowPrintOutcome then shows nothing.
    case PrintStatus::Cancelled: return {};
    case PrintStatus::NotStarted:
        return QStringLiteral("%1で印刷を始められませんでした。何も印刷していません。")
            .arg(where.isEmpty() ? QStringLiteral("プリンター") : where);
    case PrintStatus::NotFinished:
        return QStringLiteral("%1へ印刷を送れませんでした。何も印刷していません。")
            .arg(where.isEmpty() ? QStringLiteral("プリンター") : where);
    case PrintStatus::NotAccepting:
        // Here the name goes in as it is, so with no printer name the sentence names none.
        return QStringLiteral("プリンター%1が印刷を受け付けていないため、印刷できませんでした。\n"
                              "プリンターの設定を確かめてから、もう一度印刷してください。")
            .arg(where);
    case PrintStatus::NoAnswer:
        // The job may already be queued: the text says its printing is uncertain and asks the user
        // to check the printer, rather than to print again.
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
        // misfit names what did not fit, and the user is told to choose larger paper; without it
        // only the paper and the document are named.
        if (!outcome.misfit.isEmpty())
            return QStringLiteral("%1に「%2」が入りきらないため、%3を印刷しませんでした。\n"
                                  "大きな用紙を選んで、もう一度印刷してください。")
                .arg(paper, outcome.misfit, document);
        return QStringLiteral("%1が小さすぎて%2が入らないため、印刷しませんでした。").arg(paper, document);
    }
    case PrintStatus::NotSaved: return SaveFailureText(outcome.save);
    case PrintStatus::NotSpooled: {
        // The temporary print file is reported as a new file: hadOldFile is cleared on a copy, so
        // the text says no file was made, and the outcome itself is left as it is.
        platform::SaveResult temporary = outcome.save;
        temporary.hadOldFile = false;
        return QStringLiteral("印刷用の一時ファイルを書き込めなかったため、%1へは何も送っていません。\n%2")
            .arg(where.isEmpty() ? QStringLiteral("プリンター") : where, SaveFailureText(temporary));
    }
    case PrintStatus::CalcFailed:
        // The failure, when the outcome carries one, adds its own sentence under the document
        // line.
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
    // Only a printed job still waiting for its printer gets this text; every other outcome gives
    // an empty one.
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
    // The title follows the status: CalcFailed takes the calculation title, NotSaved the save
    // title, and every other status, NotSpooled included, the print title.
    platform::ShowWarning(parent, calculation ? CalcErrorTitle() : saving ? SaveErrorTitle() : PrintErrorTitle(), text);
}

} // namespace kc::forms
