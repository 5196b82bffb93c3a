# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles through ccache when the machine has it, so that a machine that keeps
# its cache (a developer's, CI's) compiles again only what changed, in a fresh
# clone as well. Never needed: without ccache the compiler runs as it is.
#
# A launcher given on the command line is kept; one that is ccache gets the
# same settings as a found one. Those settings go in through the environment,
# so that the machine's own ccache configuration stays as it is:
# - the precompiled headers (cmake/QtPch.cmake) need pch_defines and
#   time_macros, and include_file_mtime/ctime let objects that include the
#   precompiled header or a moc file written moments before still hit;
# - paths are taken relative to the source folder and the build folder is left
#   out of the hash, so that a clone in another folder hits the same entries
#   (the debug information then names the folder of the build that filled the
#   cache).
option(KC_CCACHE "Compile through ccache when it is installed" ON)

if(NOT KC_CCACHE)
    return()
endif()
if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(GET CMAKE_CXX_COMPILER_LAUNCHER 0 kc_launcher)
    get_filename_component(kc_launcher_name "${kc_launcher}" NAME)
    if(NOT kc_launcher_name STREQUAL "ccache")
        return()
    endif()
    set(KC_CCACHE_PROGRAM "${kc_launcher}")
else()
    find_program(KC_CCACHE_PROGRAM ccache)
    if(NOT KC_CCACHE_PROGRAM)
        return()
    endif()
endif()

set(CMAKE_CXX_COMPILER_LAUNCHER
    env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
    CCACHE_NOHASHDIR=1
    ${KC_CCACHE_PROGRAM})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The precompiled header's own line in the preprocessed text, for
    # ccache's preprocessor mode.
    add_compile_options(-fpch-preprocess)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # A precompiled header without its headers' times, so that one built in
    # another clone, or from the cache, is still accepted.
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()
