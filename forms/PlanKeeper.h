// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the growth view needs of the window that holds the plan: the plan it
// opens with, and where what it changes is kept. The input window is the
// keeper while it is open; the view knows only this, never the window.

#include "planfile/PlanDocument.h"

#include <QList>
#include <QString>

namespace kc::forms {

class PlanKeeper {
public:
    virtual ~PlanKeeper() = default;

    // The plan opened or saved last: the view brings back its conditions and pins.
    virtual const planfile::PlanDocument& KeptPlan() const = 0;
    // The plan as the keeper holds it now: the boxes as typed, the question.
    virtual planfile::PlanDocument PlanNow() const = 0;
    // The file that 上書き保存 writes; empty when there is none.
    virtual QString KeptPlanPath() const = 0;
    // The view's conditions and pins, kept so that 上書き保存 writes them too.
    virtual void KeepConditions(const planfile::GrowthConditions& conditions,
                                const QList<planfile::PinnedPlan>& pins) = 0;
    // The view closed after changing them: 前回の計画 keeps them too.
    virtual void KeepConditionsAsLastPlan() = 0;
    // The view saved the plan as `path`.
    virtual void PlanSaved(const QString& path, const planfile::PlanDocument& document) = 0;
};

// The keeper in force, or none (a view opened on its own, in tests).
PlanKeeper* CurrentPlanKeeper();
// Registers the keeper; a keeper that goes away registers none.
void SetPlanKeeper(PlanKeeper* keeper);

} // namespace kc::forms
