// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The input-error message: shown when a box of the selected row is empty.
// Only the input window shows it, so its words live with the windows'.

#include <QString>

namespace kc::forms::ErrPros {

inline QString InputErrorText()
{
    return QStringLiteral("入力情報が足りません");
}

inline QString InputErrorTitle()
{
    return QStringLiteral("入力情報エラー");
}

} // namespace kc::forms::ErrPros
