// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PlanKeeper.h"

namespace kc::forms {

namespace {
PlanKeeper* keeper = nullptr;
}

PlanKeeper* CurrentPlanKeeper()
{
    return keeper;
}

void SetPlanKeeper(PlanKeeper* k)
{
    keeper = k;
}

} // namespace kc::forms
