// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The growth view's conditions as a plan file keeps them and as the panel
// shows them: the same texts as typed, both ways.

#include "GrowthConditions.h"
#include "planfile/PlanDocument.h"

namespace kc::forms {

GrowthConditionTexts PanelTexts(const planfile::GrowthConditions& conditions);
planfile::GrowthConditions FileConditions(const GrowthConditionTexts& texts);

} // namespace kc::forms
