// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The one writer of delimited text: every CSV file the program saves and
// every tab-separated copy it puts on the clipboard. Texts are UTF-8; the
// characters the rules look at are all ASCII, so a multi-byte character is
// never split or changed.
//
// Files (RFC 4180): fields split by commas; a field holding a comma, a
// double quote, a CR or an LF is put in double quotes, a quote inside it
// doubled; every line ends in CRLF, the last one too; every line has as many
// fields as the widest (shorter ones are filled with empty fields); the file
// starts with a UTF-8 byte-order mark, which spreadsheets on Japanese
// systems need to read it as UTF-8.
//
// Copies: fields split by tabs, lines ended by LF. Nothing is quoted: a tab,
// a CR, an LF or a CRLF inside a field becomes one space, so that a pasted
// copy keeps its rows and columns in any program.
//
// Both: a text that a spreadsheet would run as a formula (one starting with
// =, +, -, @, a tab or a CR) is kept as text by a single quote before it.
// Numbers as the program writes them (-1234, 2.5, 1,552,823, -1.5%) are not
// formulas and stay numbers.

#include <string>
#include <string_view>
#include <vector>

namespace kc::csv {

using Fields = std::vector<std::string>;

inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// A number as the program writes one: an optional minus, digits (plain, or
// grouped in threes by commas), an optional decimal part, an optional %.
bool IsNumberText(std::string_view text);

// `text` as a spreadsheet keeps it: with a single quote before a formula.
std::string Guarded(std::string_view text);

// One field of a file, and of a copy.
std::string FileField(std::string_view text);
std::string CopyField(std::string_view text);

// A whole file, and a whole copy, of `lines` of fields.
std::string FileText(const std::vector<Fields>& lines);
std::string CopyText(const std::vector<Fields>& lines);

} // namespace kc::csv
