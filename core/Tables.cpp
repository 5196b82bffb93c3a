// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Tables.h"

#include "TimeValue.h"

#include <cmath>

namespace kc {

namespace {

constexpr const char* kCR = "\r";

// Runs one step and, when it fails, names the quantity it was working on.
template <typename F>
auto attributed(Quantity quantity, F&& step)
{
    try {
        return step();
    } catch (const CalcError& error) {
        throw error.withQuantity(quantity);
    }
}

// A cell is a final amount: beyond the range, that is what it names. A
// rate below -100 % a period has no power at the half periods of a half
// year: the rate is to blame.
double cell(double rate, double periods, double payment)
{
    try {
        return std::floor(FV(rate, periods, payment));
    } catch (const CalcError& error) {
        throw error.withQuantity(error.kind() == Failure::NoResult ? Quantity::Spread : Quantity::Remoney);
    }
}

double ratePerPeriod(double yearly, Int16 perYear)
{
    return attributed(Quantity::Month, [&] { return Divide(yearly, perYear); });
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
    const double halfSave = CurrencyToDouble(plan.Save) / 2;
    const Single halfYear = static_cast<Single>(plan.Year / 2.0);
    const double halfSpread = plan.Spread / 2;
    // The year steps multiply in single precision, as the heads are held.
    const Single perYear = static_cast<Single>(plan.PerYear);

    std::array<HyouTable, 3> tables;
    HyouTable& rateFixed = tables[0];
    HyouTable& yearsFixed = tables[1];
    HyouTable& saveFixed = tables[2];

    for (int i = 1; i <= 5; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const Single step = static_cast<Single>(i);
        rateFixed.RowHead[k] = i * halfSave;
        rateFixed.ColHead[k] = Single(halfYear * step);
        yearsFixed.RowHead[k] = (i * halfSpread) * 100;
        yearsFixed.ColHead[k] = halfSave * i;
        saveFixed.RowHead[k] = Single(step * halfYear);
        saveFixed.ColHead[k] = (halfSpread * i) * 100;
    }

    // Rate-fixed: installment (rows) against years (columns).
    {
        const double rate = ratePerPeriod(plan.Spread, plan.PerYear);
        for (int c = 1; c <= 5; ++c) {
            const double periods = Single((halfYear * perYear) * static_cast<Single>(c));
            for (int r = 1; r <= 5; ++r)
                rateFixed.Cell[r - 1][c - 1] = cell(rate, periods, -(r * halfSave));
        }
    }
    // Years-fixed: rate (rows) against installment (columns), over the plan's periods.
    {
        const double periods = attributed(Quantity::Year, [&] { return MultiplyInt16(plan.PerYear, plan.Year); });
        const double ratePerStep = ratePerPeriod(halfSpread, plan.PerYear);
        for (int c = 1; c <= 5; ++c)
            for (int r = 1; r <= 5; ++r)
                yearsFixed.Cell[r - 1][c - 1] = cell(ratePerStep * r, periods, -(halfSave * c));
    }
    // Installment-fixed: years (rows) against rate (columns), paying the plan's own installment.
    {
        const double payment = attributed(Quantity::Save, [&] { return CurrencyToDouble(NegateCurrency(plan.Save)); });
        for (int c = 1; c <= 5; ++c) {
            const double rate = ratePerPeriod(halfSpread * c, plan.PerYear);
            for (int r = 1; r <= 5; ++r) {
                const double periods = Single((halfYear * perYear) * static_cast<Single>(r));
                saveFixed.Cell[r - 1][c - 1] = cell(rate, periods, payment);
            }
        }
    }

    rateFixed.FixedText = "年利   " + DoubleText(plan.Spread * 100) + "%に固定されています";
    yearsFixed.FixedText = "年数   " + IntegerText(plan.Year) + "年に固定されています";
    saveFixed.FixedText = "積立額   " + CurrencyText(plan.Save) + "円に固定されています";
    rateFixed.AxisText = std::string("縦軸： 積立額") + kCR + "横軸； 年数";
    yearsFixed.AxisText = std::string("縦軸； 金利") + kCR + "横軸； 積立額";
    saveFixed.AxisText = std::string("縦軸； 年数") + kCR + "横軸； 金利";
    return tables;
}

std::array<HyouTable, 3> BuildTables()
{
    return BuildTables(CalcData);
}

} // namespace kc
