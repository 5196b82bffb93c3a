# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules and the Debian package: the program, its desktop entry, its
# plan files' MIME type, its icons in the hicolor theme, its AppStream metainfo, its manual pages (English
# and Japanese), and the package's copyright file and changelog.
include(GNUInstallDirs)

# One id names the desktop entry, the icon and the metainfo, so that menus and
# software centres tie the three together.
set(KC_APP_ID io.github.kobutacalc.KobutaCalc)
set(KC_ICON_DIR ${CMAKE_SOURCE_DIR}/resources/icons)
set(KC_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

# The program links only system libraries: a search path of its own (Qt's
# project setup would add $ORIGIN/../lib) could only pick up stray copies.
set_target_properties(kobutacalc PROPERTIES INSTALL_RPATH "")
install(TARGETS kobutacalc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${KC_PACKAGING_DIR}/${KC_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KC_PACKAGING_DIR}/${KC_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The plan files' type. Debian's shared-mime-info and desktop-file-utils
# rebuild their caches by their own triggers when the package installs this
# file and the entry that names the type.
install(FILES ${KC_PACKAGING_DIR}/${KC_APP_ID}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${KC_APP_ID}.xml)

foreach(size 16 32 48 256)
    install(FILES ${KC_ICON_DIR}/kobutacalc-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${KC_APP_ID}.png)
endforeach()
install(FILES ${KC_ICON_DIR}/kobutacalc.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${KC_APP_ID}.svg)

# Manual pages and the changelog go in compressed, as Debian's policy asks:
# gzip -9n keeps no name or time stamp, so the same text makes the same file.
set(KC_DOC_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging)
set(kc_gzipped)
foreach(pair "changelog:changelog" "kobutacalc.1:man/kobutacalc.1" "kobutacalc.ja.1:man-ja/kobutacalc.1")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 copy)
    set(copy ${KC_DOC_BUILD_DIR}/${copy})
    add_custom_command(OUTPUT ${copy}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${KC_PACKAGING_DIR}/${source} ${copy}
                       COMMAND gzip -9nf ${copy}
                       DEPENDS ${KC_PACKAGING_DIR}/${source}
                       VERBATIM)
    list(APPEND kc_gzipped ${copy}.gz)
endforeach()
add_custom_target(kc_gzipped_docs ALL DEPENDS ${kc_gzipped})

install(FILES ${KC_DOC_BUILD_DIR}/man/kobutacalc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KC_DOC_BUILD_DIR}/man-ja/kobutacalc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
# The package's name, not the project's (GNUInstallDirs' DOCDIR would be KobutaCalc).
install(FILES ${KC_PACKAGING_DIR}/copyright ${KC_DOC_BUILD_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kobutacalc)

# Debian package (`make package`): installs under /usr.
set(KC_PACKAGE_MAINTAINER "KobutaCalc maintainers <maintainers@users.noreply.c-seed-eb94824e.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kobutacalc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KobutaCalc")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for regular savings plans")
set(CPACK_PACKAGE_DESCRIPTION
    "KobutaCalc works out a regular savings plan: a fixed installment put aside\n"
    "every so many months at a yearly rate, compounded at each installment, for a\n"
    "number of years. It finds the final amount, the installment or the yearly\n"
    "rate, shows three what-if tables of the final amount and prints them.\n"
    "Window texts are Japanese and amounts are yen.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KC_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps derives the shared-library packages (Qt 6 Core, Gui, Widgets,
# PrintSupport, libc, libstdc++) from the binary itself; what the binary loads
# or uses without linking it is listed by hand: the font and the toolkit's
# translations. The xcb platform plugin ships in libqt6gui6, which shlibdeps
# already brings in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
