// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcError.h"

namespace kc {

CalcError::CalcError(Failure kind, Quantity quantity)
    : std::runtime_error(FailureName(kind)), kind_(kind), quantity_(quantity)
{
}

const char* FailureName(Failure kind) noexcept
{
    switch (kind) {
    case Failure::NotANumber: return "not a number";
    case Failure::Overflow: return "overflow";
    case Failure::DivisionByZero: return "division by zero";
    case Failure::NoResult: return "no result";
    case Failure::RateNotDetermined: return "rate not determined";
    }
    return "unknown failure";
}

} // namespace kc
