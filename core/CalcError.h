// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <stdexcept>

namespace kc {

// The kinds of failure the calculation can meet. The windows turn them into
// the words the user reads; the core only names them.
enum class Failure {
    NotANumber,        // a text that does not read as a number
    Overflow,          // a value outside the range of its type
    DivisionByZero,    // a divisor of zero
    NoResult,          // a time-value function has no finite result (no root, no power)
    RateNotDetermined, // every rate fits the plan (one period paying the final amount, or nothing paid and nothing to
                       // reach)
};

// The quantity whose entry box caused a failure, where one did.
enum class Quantity { None, Month, Save, Spread, Year, Remoney };
// Those that have entry boxes.
inline constexpr std::array<Quantity, 5> BoxQuantities{Quantity::Month, Quantity::Save, Quantity::Spread,
                                                       Quantity::Year, Quantity::Remoney};

// The one exception type of the core.
class CalcError : public std::runtime_error {
public:
    explicit CalcError(Failure kind, Quantity quantity = Quantity::None);

    Failure kind() const noexcept { return kind_; }
    Quantity quantity() const noexcept { return quantity_; }

    // The same failure, attributed to the box that caused it.
    CalcError withQuantity(Quantity quantity) const { return CalcError(kind_, quantity); }

    friend bool operator==(const CalcError& a, const CalcError& b) noexcept
    {
        return a.kind_ == b.kind_ && a.quantity_ == b.quantity_;
    }

private:
    Failure kind_;
    Quantity quantity_;
};

const char* FailureName(Failure kind) noexcept;

// Runs one step and, when it fails, names the quantity it was working on.
template <typename F>
auto Attributed(Quantity quantity, F&& step)
{
    try {
        return step();
    } catch (const CalcError& error) {
        throw error.withQuantity(quantity);
    }
}

} // namespace kc
