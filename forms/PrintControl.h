// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

class QObject;

namespace kc::forms {

// Runs `print` with `control` (the 印刷 button or menu entry) disabled, so
// that one click prints once: clicks made while the job is composed and
// sent, which wait until the job is over, reach a disabled control and do
// nothing. `control` may be gone by the end (its window closed meanwhile).
void WithPrintControlHeld(QObject* control, const std::function<void()>& print);

} // namespace kc::forms
