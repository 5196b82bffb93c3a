# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# Registers a Qt Test executable with CTest.
#   kc_add_test(NAME name SOURCES files... LIBS libs... [GUI])
# GUI tests run on the offscreen platform with a pinned locale, so that
# fonts, DPI and number formatting are the same on every machine.
function(kc_add_test)
    cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} kc_testing Qt6::Test)
    # Suites of the windows and the report reuse the tree's precompiled Qt
    # headers (cmake/QtPch.cmake).
    if(T_LIBS MATCHES "(^|;)kc_(platform|report|forms)(;|$)")
        kc_reuse_qt_pch(${T_NAME})
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set(env "LC_ALL=C.UTF-8" "LANG=C.UTF-8" "TZ=UTC")
    if(T_GUI)
        list(APPEND env "QT_QPA_PLATFORM=offscreen" "QT_FONT_DPI=" "QT_SCALE_FACTOR=")
        # What the windows keep between runs (the last plan, the recent
        # files) goes to folders of the suite's own, never the user's.
        set(home ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}-home)
        list(APPEND env "XDG_CONFIG_HOME=${home}/config" "XDG_DATA_HOME=${home}/data")
    endif()
    if(KC_SANITIZE)
        set(asan "abort_on_error=1")
        if(T_GUI)
            # Qt's GUI and fontconfig keep caches alive until exit; those are
            # not our leaks. Every other suite is checked for leaks.
            string(PREPEND asan "detect_leaks=0:")
        endif()
        list(APPEND env "ASAN_OPTIONS=${asan}" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endif()
    list(APPEND env ${T_ENV})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()
