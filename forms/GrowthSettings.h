// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The growth view's conditions as numbers, as the panel reads them: what
// the view's figures are computed from, apart from any widget.

#include "GrowthWords.h"
#include "Ideco.h"
#include "Lifecycle.h"

#include <cstdint>
#include <optional>

namespace kc::forms {

struct GrowthSettings {
    bool On = false;
    double VolatilityPercent = 0;
    std::optional<std::int64_t> Target; // typed, in the money the figures are shown in
    int ProbabilityPercent = 90;
    LifeConditions Life;
    // The market: the normal one, fat tails of Degrees, or the normal one
    // with a fall of CrashPercent in CrashYear (0: the first year of withdrawals).
    RiskKind Model = RiskKind::Normal;
    int Degrees = 0;
    double CrashPercent = 0;
    int CrashYear = 0;
    std::optional<IdecoPlan> Ideco; // with the rules of the plan's start year
};

} // namespace kc::forms
