// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A strict RFC 4180 reader, written apart from the program's writer, for
// tests that read back what the program wrote: records end in CRLF (the
// last one too), a quoted field ends at a lone quote followed by a comma or
// CRLF, and anything else (a bare CR or LF outside quotes, a quote inside an
// unquoted field, an unclosed quote) is a malformed file.

#include <QList>
#include <QString>
#include <QStringList>

namespace kc::testing {

struct CsvRead {
    QList<QStringList> records;
    QString error; // empty when the text is well formed
};

inline CsvRead ReadCsv(const QString& text)
{
    CsvRead read;
    QStringList record;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the field was quoted and has closed
    qsizetype i = 0;
    const auto fail = [&](const QString& why) {
        read.error = QStringLiteral("%1 at character %2, record %3").arg(why).arg(i).arg(read.records.size() + 1);
        return read;
    };
    while (i < text.size()) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    i += 2;
                    continue;
                }
                quoted = false;
                wasQuoted = true;
            } else {
                field += c;
            }
            ++i;
            continue;
        }
        if (c == u',') {
            record << field;
            field.clear();
            wasQuoted = false;
            ++i;
        } else if (c == u'\r') {
            if (i + 1 >= text.size() || text[i + 1] != u'\n')
                return fail(QStringLiteral("a CR without LF"));
            record << field;
            read.records << record;
            record.clear();
            field.clear();
            wasQuoted = false;
            i += 2;
        } else if (c == u'\n') {
            return fail(QStringLiteral("an LF without CR"));
        } else if (c == u'"') {
            if (!field.isEmpty() || wasQuoted)
                return fail(QStringLiteral("a quote inside a field"));
            quoted = true;
            ++i;
        } else {
            if (wasQuoted)
                return fail(QStringLiteral("text after a closing quote"));
            field += c;
            ++i;
        }
    }
    if (quoted)
        return fail(QStringLiteral("an unclosed quote"));
    if (!field.isEmpty() || wasQuoted || !record.isEmpty())
        return fail(QStringLiteral("a last record without CRLF"));
    return read;
}

} // namespace kc::testing
