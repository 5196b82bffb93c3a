// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PlanFiles.h"

#include "Controls.h"
#include "FailureText.h"
#include "MessageBox.h"
#include "SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kc::forms {

namespace {

using namespace Qt::StringLiterals;
using kc::Condition;
using kc::ConditionDefinition;
using kc::ConditionTable;
using planfile::PlanError;

// Quiet unless asked for (QT_LOGGING_RULES="kobutacalc.planfile.info=true").
Q_LOGGING_CATEGORY(planLog, "kobutacalc.planfile", QtWarningMsg)

using platform::SaveFile;
using platform::SaveResult;
using platform::SaveStep;

// Why a plan was not written, in one sentence without a full stop: a
// value that would not open again, or the step of the save that failed.
struct PlanSave {
    QString Reason;
    SaveResult Result;
    bool Written = false;
};

PlanSave savePlan(const QString& path, const planfile::PlanDocument& document)
{
    PlanSave save;
    const QByteArray bytes = planfile::WritePlan(document);
    const planfile::PlanReadResult check = planfile::ReadPlan(bytes);
    if (!check.ok()) {
        // Nothing is written rather than a file that would not open again,
        // or one that leaves out what the user typed.
        save.Result.path = path;
        save.Result.hadOldFile = QFileInfo::exists(path);
        save.Reason = u"保存できない値があります：%1"_s.arg(PlanErrorText(check.Error));
        if (save.Reason.endsWith(u'。'))
            save.Reason.chop(1);
        return save;
    }
    save.Result = SaveFile(path, bytes);
    save.Written = save.Result.written();
    if (!save.Result.ok())
        save.Reason = SaveFailureReason(save.Result);
    return save;
}

// The condition a field of the file holds, for the words of its range.
std::optional<Condition> conditionOf(const QString& field)
{
    const QString key = field.section(u'.', -1);
    const QString parent = field.section(u'.', -2, -2);
    if (!parent.startsWith(u"conditions"_s) && parent != u"withdrawal"_s && parent != u"riskModel"_s)
        return std::nullopt;
    const QString path = parent == u"withdrawal"_s || parent == u"riskModel"_s ? parent + u'.' + key : key;
    // The withdrawal's boxes are yen or % by the kind chosen: no one range.
    if (path == u"withdrawal.amount"_s)
        return std::nullopt;
    for (const ConditionDefinition& definition : ConditionTable)
        if (path == QString::fromUtf8(definition.Key))
            return definition.Id;
    return std::nullopt;
}

// A field's name in the windows, by the last key of its path.
QString fieldLabel(const QString& field)
{
    QString key = field.section(u'.', -1);
    if (key.startsWith(u"pins["))
        return u"比較する計画"_s;
    if (field.endsWith(u"riskModel.kind"_s))
        return u"リスクの型"_s;
    static const QList<std::pair<QString, QString>> labels{
        {u"format"_s, u"形式の番号"_s},
        {u"input"_s, u"入力画面"_s},
        {u"mode"_s, u"選んだ質問"_s},
        {u"boxes"_s, u"入力欄"_s},
        {u"conditions"_s, u"条件"_s},
        {u"risk"_s, u"リスク"_s},
        {u"target"_s, u"目標額"_s},
        {u"probability"_s, u"確率"_s},
        {u"initial"_s, u"初期投資額"_s},
        {u"holdYears"_s, u"据え置き年数"_s},
        {u"withdrawal"_s, u"取り崩し"_s},
        {u"kind"_s, u"取り崩しの方法"_s},
        {u"amount"_s, u"取り崩し額"_s},
        {u"years"_s, u"取り崩し年数"_s},
        {u"fee"_s, u"信託報酬"_s},
        {u"account"_s, u"口座"_s},
        {u"inflation"_s, u"物価上昇率"_s},
        {u"todaysMoney"_s, u"今の価値"_s},
        {u"riskModel"_s, u"リスクの型"_s},
        {u"degrees"_s, u"自由度"_s},
        {u"crashPercent"_s, u"下落率"_s},
        {u"crashYear"_s, u"暴落の年"_s},
        {u"riskModelVersion"_s, u"モデルの版"_s},
        {u"pins"_s, u"比較する計画"_s},
        {u"name"_s, u"計画の名前"_s},
        {u"plan"_s, u"計画の数値"_s},
        {u"save"_s, u"積立額"_s},
        {u"saveHalves"_s, u"積立額の倍率"_s},
        {u"ratePerPeriod"_s, u"1回あたりの利率"_s},
        {u"yearlyPercent"_s, u"年利"_s},
        {u"perYear"_s, u"年間の積立回数"_s},
        {u"yearHalves"_s, u"年数"_s},
    };
    for (const auto& [name, label] : labels) {
        if (name == key)
            return label;
    }
    // The entry boxes, by the quantity their control name starts with.
    for (const Quantity quantity : BoxQuantities) {
        if (key.startsWith(BoxName(quantity)))
            return AccessibleName(quantity);
    }
    return {};
}

QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"kobutacalc"_s, u"kobutacalc"_s);
}

const QString recentKey = u"recentPlans"_s;
// Why an earlier run could not keep the last plan, while its older file stands.
const QString notKeptKey = u"lastPlan/notKept"_s;

QString& lastPlanProblem()
{
    static QString problem;
    return problem;
}

// mkdir -p, with the system's error of the first folder that could not be made.
int makeFolders(const QString& folder)
{
    const QByteArray path = QFile::encodeName(QDir::cleanPath(QDir(folder).absolutePath()));
    for (qsizetype end = path.indexOf('/', 1);; end = path.indexOf('/', end + 1)) {
        const QByteArray part = end < 0 ? path : path.left(end);
        struct stat info { };
        if (::stat(part.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return ENOTDIR;
        } else if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) {
            return errno;
        }
        if (end < 0)
            return 0;
    }
}

} // namespace

QString PlanSuffix()
{
    return u"kobuta"_s;
}

QString PlanFileFilter()
{
    return u"こぶた計算の計画 (*.kobuta)"_s;
}

QString PlanErrorText(const PlanError& error)
{
    const QString label = fieldLabel(error.Field);
    const QString field =
        label.isEmpty() ? u"項目「%1」"_s.arg(error.Field) : u"項目「%1」（%2）"_s.arg(error.Field, label);
    switch (error.kind) {
    case PlanError::Kind::TooLarge:
        return u"計画ファイルとしては大きすぎます（%1 バイトまで）。"_s.arg(planfile::MaxFileBytes);
    case PlanError::Kind::NotJson:
        return u"計画ファイルの形式ではないか、途中で切れています（%1 バイト目）。"_s.arg(error.Offset);
    case PlanError::Kind::NotAnObject: return u"計画ファイルの形式ではありません。"_s;
    case PlanError::Kind::Missing: return u"%1がありません。"_s.arg(field);
    case PlanError::Kind::WrongType: return u"%1の値の種類が違います。"_s.arg(field);
    case PlanError::Kind::NotANumber: return u"%1が数値として読めません。"_s.arg(field);
    case PlanError::Kind::OutOfRange:
        if (const auto condition = conditionOf(error.Field))
            return u"%1の値が扱える範囲（%2）を超えています。"_s.arg(field,
                                                                     QString::fromStdString(RangeText(*condition)));
        return u"%1の値が扱える範囲を超えています。"_s.arg(field);
    case PlanError::Kind::UnknownValue: return u"%1の値はこのプログラムが知らないものです。"_s.arg(field);
    case PlanError::Kind::TooManyPins: return u"%1が多すぎます（%2 件まで）。"_s.arg(field).arg(planfile::MaxPins);
    case PlanError::Kind::Newer:
        return u"新しいバージョンのこぶた計算で保存されたファイルです（形式 %1、このプログラムは形式 %2 まで）。"_s
            .arg(error.Format)
            .arg(planfile::FormatVersion);
    }
    return {};
}

PlanFileRead ReadPlanFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const auto cannotOpen = [](int error) {
        return PlanFileRead{std::nullopt,
                            u"ファイルを開けません：%1。"_s.arg(SystemErrorText(error, FileUse::Reading))};
    };
    const auto notAFile = [](mode_t mode) {
        const QString kind = S_ISDIR(mode)   ? u"フォルダー"_s
            : S_ISFIFO(mode)                 ? u"名前付きパイプ（FIFO）"_s
            : S_ISSOCK(mode)                 ? u"ソケット"_s
            : S_ISCHR(mode) || S_ISBLK(mode) ? u"デバイス"_s
                                             : u"特殊なファイル"_s;
        return PlanFileRead{
            std::nullopt,
            u"普通のファイルではなく%1です。計画ファイルとして開けるのは普通のファイルだけです。"_s.arg(kind)};
    };
    // A pipe's open would wait for a writer, and a device's read may never
    // end: only a regular file is opened, and without waiting, in case a
    // pipe took the file's place between the two looks.
    struct stat info { };
    if (::stat(name.constData(), &info) != 0)
        return cannotOpen(errno);
    if (!S_ISREG(info.st_mode))
        return notAFile(info.st_mode);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return cannotOpen(errno);
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &info) != 0)
        return cannotOpen(errno);
    if (!S_ISREG(info.st_mode))
        return notAFile(info.st_mode);

    // One byte more than a plan file may have is enough to refuse a larger one.
    QByteArray bytes(planfile::MaxFileBytes + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + total, static_cast<std::size_t>(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {std::nullopt, u"ファイルを読めません：%1。"_s.arg(SystemErrorText(errno, FileUse::Reading))};
        if (got == 0)
            break;
        total += got;
    }
    bytes.truncate(total);
    planfile::PlanReadResult read = planfile::ReadPlan(bytes);
    if (!read.ok())
        return {std::nullopt, PlanErrorText(read.Error)};
    return {std::move(read.Document), {}};
}

QString SavePlanFile(const QString& path, const planfile::PlanDocument& document, bool* written)
{
    const PlanSave save = savePlan(path, document);
    if (written)
        *written = save.Written;
    if (save.Reason.isEmpty())
        return {};
    if (save.Written)
        return SaveFailureText(save.Result);
    const QString file = QDir::toNativeSeparators(path);
    return save.Result.hadOldFile
        ? u"「%1」に保存できませんでした。\n%2。\nすでにあったファイルは元のままです。"_s.arg(file, save.Reason)
        : u"「%1」に保存できませんでした。\n%2。\nファイルは作られていません。"_s.arg(file, save.Reason);
}

void ShowPlanOpenError(QWidget* parent, const QString& path, const QString& problem)
{
    platform::ShowWarning(
        parent, u"計画ファイルを開けません"_s,
        u"「%1」を開けませんでした。\n%2\n入力画面は元のままです。"_s.arg(QDir::toNativeSeparators(path), problem));
}

void ShowPlanSaveError(QWidget* parent, const QString& path, const QString& problem)
{
    const QString file = QDir::toNativeSeparators(path);
    platform::ShowWarning(
        parent, SaveErrorTitle(),
        problem.contains(u"「%1」"_s.arg(file)) ? problem : u"「%1」に保存できませんでした。\n%2"_s.arg(file, problem));
}

QString LastPlanPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(u"前回の計画.%1"_s.arg(PlanSuffix()));
}

QString KeepLastPlan(const planfile::PlanDocument& document)
{
    const QString path = LastPlanPath();
    const QString folder = QFileInfo(path).absolutePath();
    QString problem;
    if (const int error = makeFolders(folder); error != 0) {
        problem = u"フォルダー「%1」を作れませんでした：%2。"_s.arg(QDir::toNativeSeparators(folder),
                                                                    SystemErrorText(error, FileUse::Writing));
    } else if (const PlanSave save = savePlan(path, document); !save.Written) {
        problem = u"「%1」に保存できませんでした：%2。"_s.arg(QDir::toNativeSeparators(path), save.Reason);
    }

    if (problem.isEmpty()) {
        if (!lastPlanProblem().isEmpty())
            qCInfo(planLog) << "the last plan is kept again:" << path;
        lastPlanProblem().clear();
        if (settings().contains(notKeptKey))
            settings().remove(notKeptKey);
        return {};
    }
    // Said once for each new reason: a calculation after another changes nothing.
    if (problem != lastPlanProblem())
        qCWarning(planLog).noquote() << "the last plan could not be kept:" << problem;
    lastPlanProblem() = problem;
    // What stands there now is an older plan: never offered as the last one.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        settings().setValue(notKeptKey, problem);
    return problem;
}

QString LastPlanProblem()
{
    if (!lastPlanProblem().isEmpty())
        return lastPlanProblem();
    // An earlier run could neither keep its plan nor remove the older one.
    return QFile::exists(LastPlanPath()) ? settings().value(notKeptKey).toString() : QString();
}

void ForgetLastPlanProblem()
{
    lastPlanProblem().clear();
    settings().remove(notKeptKey);
}

QStringList RecentPlans()
{
    return settings().value(recentKey).toStringList();
}

void RememberRecentPlan(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = RecentPlans();
    // Settings are written with a sync to disk: not when nothing changes.
    if (list.value(0) == absolute)
        return;
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > MaxRecentPlans)
        list.removeLast();
    settings().setValue(recentKey, list);
}

void ForgetRecentPlan(const QString& path)
{
    QStringList list = RecentPlans();
    list.removeAll(QFileInfo(path).absoluteFilePath());
    settings().setValue(recentKey, list);
}

} // namespace kc::forms
