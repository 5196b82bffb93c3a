#!/bin/sh
# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file of the tree differs from what .clang-format makes of it.
#   check_format.sh CLANG_FORMAT SOURCE_DIR
set -eu
format=$1
cd "$2"
find core forms planfile platform report resources bench fuzz tests main.cpp \
    \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 "$format" --dry-run --Werror
