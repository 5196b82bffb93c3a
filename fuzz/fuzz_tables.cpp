// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any plan that a successful calculation can leave, through the tables and
// the printed page on a recording surface: no crash, every coordinate finite,
// and a failure only of the kinds the tables and the page can meet.

#include "FuzzCheck.h"
#include "Module1.h"
#include "PrintReport.h"
#include "RecordingSurface.h"
#include "Tables.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <variant>

using namespace kc;
using kc::fuzz::check;

namespace {

bool tableFailure(Failure kind)
{
    return kind == Failure::DivisionByZero || kind == Failure::Overflow || kind == Failure::NoResult;
}

std::optional<Failure> tablesOutcome()
{
    try {
        const auto tables = BuildTables(CalcData);
        for (const HyouTable& table : tables)
            for (const auto& row : table.Cell)
                for (double cell : row)
                    check(std::isfinite(cell) && cell == std::floor(cell), "a cell is not a whole finite number");
    } catch (const CalcError& error) {
        check(tableFailure(error.kind()), "the tables failed with an unexpected kind");
        return error.kind();
    }
    return std::nullopt;
}

std::optional<Failure> pageOutcome(double width, double height, float lineHeight)
{
    platform::RecordingSurface page(width, height, lineHeight);
    std::optional<Failure> failure;
    try {
        report::PrintTables(page, CalcData);
    } catch (const CalcError& error) {
        check(tableFailure(error.kind()), "the page failed with an unexpected kind");
        failure = error.kind();
    }
    for (const platform::PrintOp& op : page.Ops()) {
        check(std::isfinite(op.x1) && std::isfinite(op.y1) && std::isfinite(op.x2) && std::isfinite(op.y2),
              "a coordinate is not finite");
    }
    (void)report::FitsOnPage(page);
    return failure;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // Two bytes choose a page from a postcard to past A0, one the mode.
    const double width = 1000 + data[0] * 200.0;
    const double height = 1000 + data[1] * 300.0;
    const Int16 mode = static_cast<Int16>(1 + data[2] % 3);
    RowTexts texts;
    std::size_t field = 0;
    for (std::size_t i = 3; i < size; ++i) {
        if (data[i] == 0 && field < 3)
            ++field;
        else
            texts[field].push_back(static_cast<char>(data[i]));
    }

    CalcData = CalcDataType{};
    if (!std::holds_alternative<CalcDone>(Calculate(mode, texts)))
        return 0;

    const std::optional<Failure> tables = tablesOutcome();
    // The page computes the same cells; on a page of A4 it meets the same failure or none.
    const std::optional<Failure> a4 = pageOutcome(11906, 16838, 270);
    check(tables == a4, "the page and the tables disagree");
    pageOutcome(width, height, 270);
    return 0;
}
