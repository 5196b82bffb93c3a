// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PlanFiles.h"

#include "Controls.h"
#include "MessageBox.h"
#include "SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

namespace kc::forms {

namespace {

using namespace Qt::StringLiterals;
using planfile::PlanError;

// Quiet unless asked for (QT_LOGGING_RULES="kobutacalc.planfile.info=true").
Q_LOGGING_CATEGORY(planLog, "kobutacalc.planfile", QtWarningMsg)

using platform::SaveFile;
using platform::SaveResult;
using platform::SaveStep;

QString saveProblem(const SaveResult& result)
{
    switch (result.failed) {
    case SaveStep::None: return {};
    case SaveStep::Open: return u"ファイルを作れませんでした（%1）。"_s.arg(result.reason);
    case SaveStep::Write:
    case SaveStep::Flush:
    case SaveStep::Sync: return u"書き込めませんでした（%1）。"_s.arg(result.reason);
    case SaveStep::Replace: return u"元のファイルと置き換えられませんでした（%1）。"_s.arg(result.reason);
    }
    return {};
}

// A field's name in the windows, by the last key of its path.
QString fieldLabel(const QString& field)
{
    QString key = field.section(u'.', -1);
    if (key.startsWith(u"pins["))
        return u"比較する計画"_s;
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
    case PlanError::Kind::OutOfRange: return u"%1の値が扱える範囲を超えています。"_s.arg(field);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, u"ファイルを開けません（%1）。"_s.arg(file.errorString())};
    // One byte more than a plan file may have is enough to refuse a larger one.
    const QByteArray bytes = file.read(planfile::MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, u"ファイルを読めません（%1）。"_s.arg(file.errorString())};
    planfile::PlanReadResult read = planfile::ReadPlan(bytes);
    if (!read.ok())
        return {std::nullopt, PlanErrorText(read.Error)};
    return {std::move(read.Document), {}};
}

QString SavePlanFile(const QString& path, const planfile::PlanDocument& document)
{
    return saveProblem(SaveFile(path, planfile::WritePlan(document)));
}

void ShowPlanOpenError(QWidget* parent, const QString& path, const QString& problem)
{
    platform::ShowWarning(
        parent, u"計画ファイルを開けません"_s,
        u"「%1」を開けませんでした。\n%2\n入力画面は元のままです。"_s.arg(QDir::toNativeSeparators(path), problem));
}

void ShowPlanSaveError(QWidget* parent, const QString& path, const QString& problem)
{
    platform::ShowWarning(parent, u"保存エラー"_s,
                          u"「%1」に保存できませんでした。\n%2\nすでにあったファイルは元のままです。"_s.arg(
                              QDir::toNativeSeparators(path), problem));
}

QString LastPlanPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(u"前回の計画.%1"_s.arg(PlanSuffix()));
}

void KeepLastPlan(const planfile::PlanDocument& document)
{
    const QString path = LastPlanPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCInfo(planLog) << "cannot make the folder of" << path;
        return;
    }
    const QString problem = SavePlanFile(path, document);
    if (!problem.isEmpty())
        qCInfo(planLog) << "last plan not kept:" << path << problem;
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
