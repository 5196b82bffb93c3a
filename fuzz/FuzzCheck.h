// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A broken property ends the fuzz run with a crash, so that libFuzzer keeps
// the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace kc::fuzz {

inline void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

} // namespace kc::fuzz
