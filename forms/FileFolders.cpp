// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace kc::forms {

using namespace Qt::StringLiterals;

namespace {

QString folderKey()
{
    return u"files/lastFolder"_s;
}

QString sizeKey(const QString& key)
{
    return u"windows/%1/size"_s.arg(key);
}

} // namespace

QString LastFolder()
{
    const QString folder = QSettings().value(folderKey()).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QDir::homePath();
    return folder;
}

void RememberFolder(const QString& filePath)
{
    if (filePath.isEmpty())
        return;
    QSettings().setValue(folderKey(), QFileInfo(filePath).absolutePath());
}

void RestoreWindowSize(QWidget* window, const QString& key)
{
    const QSize size = QSettings().value(sizeKey(key)).toSize();
    if (!size.isValid())
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    QSize wanted = size.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    if (screen) {
        const QRect room = screen->availableGeometry();
        wanted = wanted.boundedTo(room.size());
        window->resize(wanted);
        // Wholly inside the screen, also when it was last on a larger one.
        QRect placed = window->frameGeometry();
        placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width())));
        placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height())));
        window->move(placed.topLeft());
        return;
    }
    window->resize(wanted);
}

void RememberWindowSize(const QWidget* window, const QString& key)
{
    QSettings().setValue(sizeKey(key), window->size());
}

} // namespace kc::forms
