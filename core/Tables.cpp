// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Tables.h"

#include "TimeValue.h"
#include "WhatIf.h"

#include <cmath>

namespace kc {

namespace {

constexpr const char* kCR = "\r";

// A cell is a final amount: beyond the range, that is what it names. A
// rate below -100 % a period has no power at the half periods of a half
// year: the rate is to blame.
double cell(const WhatIfTerms& terms)
{
    try {
        return std::floor(FV(terms.Rate, terms.Periods, terms.Payment));
    } catch (const CalcError& error) {
        throw error.withQuantity(error.kind() == Failure::NoResult ? Quantity::Spread : Quantity::Remoney);
    }
}

// The head of step k along `axis`: installments and rates (in percent) are
// doubles, years singles.
Head headOf(const CalcDataType& plan, WhatIfAxis axis, int k)
{
    switch (axis) {
    case WhatIfAxis::Save: return k * (CurrencyToDouble(plan.Save) / 2);
    case WhatIfAxis::Rate: return RatePercentOf(plan, k);
    case WhatIfAxis::Years: break;
    }
    return Single(static_cast<Single>(plan.Year / 2.0) * static_cast<Single>(k));
}

} // namespace

std::string HeadText(const Head& head)
{
    if (const Single* single = std::get_if<Single>(&head))
        return SingleText(*single);
    return DoubleText(std::get<double>(head));
}

std::array<HyouTable, 3> BuildTables(const CalcDataType& plan)
{
    std::array<HyouTable, 3> tables;
    for (const WhatIfTable which : WhatIfTables) {
        HyouTable& table = tables[static_cast<std::size_t>(which)];
        const WhatIfAxes axes = AxesOf(which);
        for (int k = 1; k <= 5; ++k) {
            table.RowHead[static_cast<std::size_t>(k - 1)] = headOf(plan, axes.Rows, k);
            table.ColHead[static_cast<std::size_t>(k - 1)] = headOf(plan, axes.Columns, k);
        }
    }
    // Column by column, each from top to bottom: the first failure is the one named.
    for (const WhatIfTable which : WhatIfTables) {
        HyouTable& table = tables[static_cast<std::size_t>(which)];
        for (int c = 1; c <= 5; ++c)
            for (int r = 1; r <= 5; ++r)
                table.Cell[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] =
                    cell(TermsOf(plan, which, r, c));
    }

    HyouTable& rateFixed = tables[static_cast<std::size_t>(WhatIfTable::RateFixed)];
    HyouTable& yearsFixed = tables[static_cast<std::size_t>(WhatIfTable::YearsFixed)];
    HyouTable& saveFixed = tables[static_cast<std::size_t>(WhatIfTable::SaveFixed)];
    rateFixed.FixedText = "年利   " + DoubleText(plan.Spread * 100) + "%に固定されています";
    yearsFixed.FixedText = "年数   " + IntegerText(plan.Year) + "年に固定されています";
    saveFixed.FixedText = "積立額   " + CurrencyText(plan.Save) + "円に固定されています";
    rateFixed.AxisText = std::string("縦軸： 積立額") + kCR + "横軸； 年数";
    yearsFixed.AxisText = std::string("縦軸； 金利") + kCR + "横軸； 積立額";
    saveFixed.AxisText = std::string("縦軸； 年数") + kCR + "横軸； 金利";
    return tables;
}

} // namespace kc
