# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# Precompiled Qt headers: Qt's headers cost most of the time of every object
# that uses the windows or the printer. kc_platform precompiles the ones used
# most, once per build tree, and every target that links the windows or the
# report reuses them: such a target has the same compile flags and Qt's
# macros for Widgets and PrintSupport, which the precompiled header needs (GCC
# refuses it otherwise, an error under -Werror through -Winvalid-pch, and clang
# refuses it outright). kc_core never has one: it includes nothing of Qt.
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns them off, as it does everywhere;
# then a missing #include of a Qt class shows.
set(KC_QT_PCH_HEADERS
    <QAccessible>
    <QAction>
    <QApplication>
    <QCheckBox>
    <QClipboard>
    <QComboBox>
    <QDir>
    <QFile>
    <QFileInfo>
    <QFontInfo>
    <QFontMetricsF>
    <QHeaderView>
    <QImage>
    <QKeyEvent>
    <QLabel>
    <QLineEdit>
    <QList>
    <QMainWindow>
    <QMenu>
    <QMenuBar>
    <QPageSize>
    <QPainter>
    <QPalette>
    <QPdfWriter>
    <QPointer>
    <QPrinter>
    <QProcess>
    <QPushButton>
    <QRadioButton>
    <QRegularExpression>
    <QScreen>
    <QScrollArea>
    <QScrollBar>
    <QSettings>
    <QString>
    <QStringList>
    <QTableView>
    <QTableWidget>
    <QTemporaryDir>
    <QTimer>
    <QWidget>
    <QWindow>
    <algorithm>
    <cmath>
    <functional>
    <memory>
    <optional>
    <vector>)

# The one target that builds the precompiled header (platform/CMakeLists.txt).
function(kc_qt_pch_host target)
    target_precompile_headers(${target} PRIVATE ${KC_QT_PCH_HEADERS})
endfunction()

# Targets that link the windows or the report.
function(kc_reuse_qt_pch)
    foreach(target ${ARGN})
        target_precompile_headers(${target} REUSE_FROM kc_platform)
    endforeach()
endfunction()
