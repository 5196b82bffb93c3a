// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as a plan file. The reader never crashes; what it accepts
// writes and reads back as the same document, byte for byte; what it refuses
// names a field wherever the fault lies inside the document.

#include "FuzzCheck.h"
#include "planfile/PlanDocument.h"

#include <cstddef>
#include <cstdint>

using namespace kc::planfile;
using kc::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const PlanReadResult read = ReadPlan(bytes);
    if (!read.ok()) {
        using K = PlanError::Kind;
        const bool whole =
            read.Error.kind == K::TooLarge || read.Error.kind == K::NotJson || read.Error.kind == K::NotAnObject;
        check(whole == read.Error.Field.isEmpty(), "a refusal inside the document names no field");
        return 0;
    }
    check(read.Document->Pins.size() <= MaxPins, "more pins than a plan holds");
    const QByteArray written = WritePlan(*read.Document);
    const PlanReadResult again = ReadPlan(written);
    check(again.ok(), "a document that was accepted is refused once written");
    // The format number read is the file's; the one written is always ours.
    PlanDocument expected = *read.Document;
    expected.Format = FormatVersion;
    check(*again.Document == expected, "a document changed through writing and reading");
    check(WritePlan(*again.Document) == written, "a document's bytes changed through a second save");
    return 0;
}
