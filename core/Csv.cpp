// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Csv.h"

#include <algorithm>

namespace kc::csv {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits at the front of `text`, taken off it; how many.
std::size_t takeDigits(std::string_view& text)
{
    std::size_t n = 0;
    while (n < text.size() && isDigit(text[n]))
        ++n;
    text.remove_prefix(n);
    return n;
}

// The integer part: plain digits, or 1 to 3 digits and groups of ",ddd".
bool takeIntegerPart(std::string_view& text)
{
    const std::size_t lead = takeDigits(text);
    if (lead == 0)
        return false;
    if (text.empty() || text.front() != ',')
        return true;
    if (lead > 3)
        return false;
    while (!text.empty() && text.front() == ',') {
        text.remove_prefix(1);
        std::string_view group = text;
        if (takeDigits(group) != 3)
            return false;
        text.remove_prefix(3);
    }
    return true;
}

bool startsFormula(std::string_view text)
{
    if (text.empty())
        return false;
    switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r': return true;
    default: return false;
    }
}

} // namespace

bool IsNumberText(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    if (!takeIntegerPart(text))
        return false;
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        if (takeDigits(text) == 0)
            return false;
    }
    if (!text.empty() && text.front() == '%')
        text.remove_prefix(1);
    return text.empty();
}

std::string Guarded(std::string_view text)
{
    if (startsFormula(text) && !IsNumberText(text))
        return "'" + std::string(text);
    return std::string(text);
}

std::string FileField(std::string_view text)
{
    std::string field = Guarded(text);
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    quoted.reserve(field.size() + 2);
    for (const char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string CopyField(std::string_view text)
{
    const std::string guarded = Guarded(text);
    std::string field;
    field.reserve(guarded.size());
    for (std::size_t i = 0; i < guarded.size(); ++i) {
        const char c = guarded[i];
        if (c == '\r' && i + 1 < guarded.size() && guarded[i + 1] == '\n')
            continue; // CRLF: one space, for its LF
        field += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
    }
    return field;
}

std::string FileText(const std::vector<Fields>& lines)
{
    std::size_t width = 0;
    for (const Fields& line : lines)
        width = std::max(width, line.size());
    std::string text(ByteOrderMark);
    for (const Fields& line : lines) {
        for (std::size_t i = 0; i < width; ++i) {
            if (i > 0)
                text += ',';
            if (i < line.size())
                text += FileField(line[i]);
        }
        text += "\r\n";
    }
    return text;
}

std::string CopyText(const std::vector<Fields>& lines)
{
    std::string text;
    for (const Fields& line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i > 0)
                text += '\t';
            text += CopyField(line[i]);
        }
        text += '\n';
    }
    return text;
}

} // namespace kc::csv
