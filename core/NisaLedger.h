// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// NISA as the law has it, year by year: money paid in fills つみたて投資枠
// and 成長投資枠 within their yearly limits and the lifetime limit on book
// value (簿価); what does not fit goes to a taxable account (特定口座) kept
// apart, with its own cost basis. The book value of what is sold from NISA
// counts against the lifetime limit until the year ends and is free again
// from the next year.
//
// NisaLedger is a small value: a period loop (the rows here, or one path of
// a simulation) drives it with Contribute, Grow, Withdraw and EndYear; where
// its rows are not calendar years, with NewYear and EndRow apart. All
// amounts are whole yen; each balance is rounded once per Grow.

#include "Growth.h"
#include "Lifecycle.h"
#include "TaxRules.h"

#include <cstdint>
#include <vector>

namespace kc {

enum class MoneyKind {
    Installment, // 積立: either frame, in the order chosen
    OneOff,      // a starting sum or a one-off sum: 成長投資枠 only
};

// FillOrder and TakeOrder: Lifecycle.h.

// A balance and what it cost (簿価 in NISA, 取得価額 in the taxable account).
struct Holding {
    std::int64_t Balance = 0;
    std::int64_t Book = 0;
    friend bool operator==(const Holding&, const Holding&) = default;
};

// Where one payment went.
struct NisaSplit {
    bool Done = false; // false: the amounts would leave the ledger's range; nothing changed
    std::int64_t Tsumitate = 0;
    std::int64_t Growth = 0;
    std::int64_t Taxable = 0; // did not fit NISA
};

// What one withdrawal took, and its tax (paid out of it).
struct NisaTakeOut {
    std::int64_t FromNisa = 0;
    std::int64_t FromTaxable = 0;
    std::int64_t Gain = 0; // of the taxable part, by the average-cost rule
    std::int64_t Tax = 0;
    std::int64_t Received = 0; // FromNisa + FromTaxable − Tax
};

// One row of the ledger, at its end: a year, or the part of one that the
// row covers. The flows are the row's own.
struct NisaYear {
    int Year = 0; // 1 for the first row
    Holding Tsumitate;
    Holding Growth;
    Holding Taxable;
    std::int64_t PaidTsumitate = 0; // book value paid in during the row
    std::int64_t PaidGrowth = 0;
    std::int64_t PaidTaxable = 0; // the row's money that did not fit NISA
    std::int64_t WithdrawnNisa = 0;
    std::int64_t WithdrawnTaxable = 0;
    std::int64_t Tax = 0;
    std::int64_t SoldBook = 0; // 簿価 sold from NISA during the row: free again from the next calendar year
    // What the lifetime limit leaves after the row: for the next year when the
    // row closes a calendar year, else for the rest of this one.
    std::int64_t LifetimeRoomNext = 0;
    std::int64_t NisaBalance() const { return Tsumitate.Balance + Growth.Balance; }
    std::int64_t NisaBook() const { return Tsumitate.Book + Growth.Book; }
};

// Amounts stay within ±2^53 yen: every figure a double holds exactly.
inline constexpr std::int64_t MaxLedgerYen = std::int64_t{1} << 53;

class NisaLedger {
public:
    explicit NisaLedger(const TaxRules& rules, FillOrder fill = FillOrder::TsumitateFirst,
                        TakeOrder take = TakeOrder::TaxableFirst);

    // Pays `yen` in now. A payment at or below zero does nothing.
    NisaSplit Contribute(std::int64_t yen, MoneyKind kind);
    // Pays in `yen` of book value (what the limits count) that adds `worth`
    // to the balances: each account gets the share of `worth` that it got of
    // `yen`. Not done (nothing changed) for a worth below zero.
    NisaSplit Contribute(std::int64_t yen, MoneyKind kind, std::int64_t worth);
    // Every balance × factor, rounded to the yen. False (nothing changed) for
    // a factor below zero or not a number, or a balance beyond MaxLedgerYen.
    bool Grow(double factor);
    // Takes up to `yen` out: from the account chosen first, the rest from the
    // other. From NISA, the two frames give in proportion to their balances;
    // from the taxable account the gain is taxed at the rules' rate.
    NisaTakeOut Withdraw(std::int64_t yen);
    // Closes the year: returns its row and starts the next one, where the
    // yearly limits are whole again and the book value sold is free.
    // EndYear() is NewYear() then EndRow().
    NisaYear EndYear();
    // Starts the next calendar year (limits whole again, book sold free)
    // without closing the row.
    void NewYear();
    // Closes the row (its flows since the last row) within the calendar year.
    NisaYear EndRow();

    int Year() const { return year_; } // the calendar year of the plan, 1 for the first
    const Holding& Tsumitate() const { return tsumitate_; }
    const Holding& Growth() const { return growth_; }
    const Holding& Taxable() const { return taxable_; }
    // What NISA can still take this year, by frame and in all.
    std::int64_t TsumitateRoom() const;
    std::int64_t GrowthRoom() const;
    std::int64_t LifetimeRoom() const;

private:
    std::int64_t tsumitateYear_;
    std::int64_t growthYear_;
    std::int64_t lifetime_;
    std::int64_t growthLifetime_;
    std::int64_t gainsTax_; // hundred-thousandths
    FillOrder fill_;
    TakeOrder take_;

    Holding tsumitate_;
    Holding growth_;
    Holding taxable_;
    int year_ = 1;
    int rows_ = 0;
    NisaYear thisRow_;
    std::int64_t paidTsumitateThisYear_ = 0; // book value of the calendar year, for its limits
    std::int64_t paidGrowthThisYear_ = 0;
    std::int64_t soldTsumitateBook_ = 0; // this calendar year's, counted until it ends
    std::int64_t soldGrowthBook_ = 0;
};

// A plan for the ledger: per year the monthly installment, one-off sums at
// the start of a year, a withdrawal at the end of a year.
struct NisaOneOff {
    int Year = 1;
    std::int64_t Yen = 0;
};

struct NisaPlan {
    std::vector<std::int64_t> MonthlyInstallments; // [year − 1]: paid at the end of each of its 12 months
    std::int64_t StartingSum = 0;                  // at the start of year 1, as a one-off sum
    std::vector<NisaOneOff> OneOffs;               // at the start of their year
    std::vector<NisaOneOff> Withdrawals;           // at the end of their year, after its 12th month
    int Years = 0;                                 // rows: at least the installments' years
    double RatePerMonth = 0;                       // each month the balances grow by this, before its installment
    FillOrder Fill = FillOrder::TsumitateFirst;
    TakeOrder Take = TakeOrder::TaxableFirst;
};

struct NisaLedgerResult {
    std::vector<NisaYear> Rows;
    bool BeyondRange = false; // the rows stop at the year an amount left the range (or a factor fell below 0)
    bool NoPeriods = false;   // a plan of the phases with no installments a year: no rows
};

// The plan's years under `rules` (the rules of the plan's start year).
NisaLedgerResult BuildNisaLedger(const NisaPlan& plan, const TaxRules& rules);

// The ledger of a plan's phases (LifecycleModel): the starting sum as a
// one-off sum, each installment rounded to the yen, growth at the plan's rate
// less the fee, each withdrawal by the phases' rule from both accounts
// together (rounded to the yen), income above the spending paid in as an
// installment, a one-off event in as one-off money and out as a withdrawal;
// a row where the plan's rows have one: at each year's end while saving and
// at the end of saving, then a year after year from there. The limits count
// by calendar year of the plan whatever the rows. A saving that ends part way
// through a period grows that part by (1 + rate)^part and pays its share of
// the installment in. Withdrawals that run until the money runs out stop
// when it has, or after LastingYearsShown years. A plan of no installments a
// year has no rows (NoPeriods).
NisaLedgerResult LedgerOfLife(const GrowthPlan& plan, const LifeConditions& conditions, const TaxRules& rules,
                              FillOrder fill = FillOrder::TsumitateFirst, TakeOrder take = TakeOrder::TaxableFirst);

} // namespace kc
