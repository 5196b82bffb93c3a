// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The input-error message: shown when a box of the selected row is empty.

namespace kc::ErrPros {

inline constexpr const char* InputErrorText = "入力情報が足りません";
inline constexpr const char* InputErrorTitle = "入力情報エラー";

} // namespace kc::ErrPros
