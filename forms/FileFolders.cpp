// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileFolders.h"

#include "Twips.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>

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

SaveDialogHook& dialogHook()
{
    static SaveDialogHook hook;
    return hook;
}

// "png" of 「PNG 画像 (*.png)」.
QString suffixOf(const QString& filter)
{
    static const QRegularExpression pattern(u"\\(\\*\\.([^ )]+)"_s);
    return pattern.match(filter).captured(1);
}

} // namespace

void SetSaveDialogHook(SaveDialogHook hook)
{
    dialogHook() = std::move(hook);
}

QString AskSaveFile(QWidget* parent, const QString& title, const QString& suggested, const QStringList& filters,
                    const SaveDialogHook& hook)
{
    QString path;
    QString chosen = filters.value(0);
    if (hook || dialogHook()) {
        path = (hook ? hook : dialogHook())(suggested);
        for (const QString& filter : filters)
            if (QFileInfo(path).suffix().compare(suffixOf(filter), Qt::CaseInsensitive) == 0)
                chosen = filter;
    } else {
        QFileDialog dialog(parent, title, suggested, filters.join(u";;"_s));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffixOf(chosen));
        // The suffix follows the filter the user picks.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
        dialog.selectFile(suggested);
        if (dialog.exec() == QDialog::Accepted) {
            path = dialog.selectedFiles().value(0);
            chosen = dialog.selectedNameFilter();
        }
    }
    if (path.isEmpty())
        return path;
    const QString suffix = QFileInfo(path).suffix();
    const bool known = std::any_of(filters.begin(), filters.end(), [&suffix](const QString& filter) {
        return suffix.compare(suffixOf(filter), Qt::CaseInsensitive) == 0;
    });
    if (!known)
        path += u'.' + suffixOf(chosen);
    RememberFolder(path);
    return path;
}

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
    QSize size = QSettings().value(sizeKey(key)).toSize();
    if (!size.isValid())
        return;
    size = size.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The frame too inside the available area, also when the size was
        // left on a larger screen.
        size = size.boundedTo(platform::RoomOnScreen(window, screen));
    }
    window->resize(size);
    if (screen)
        window->move(platform::KeepOnScreen(window, window->geometry()).topLeft());
}

void RememberWindowSize(const QWidget* window, const QString& key)
{
    QSettings().setValue(sizeKey(key), window->size());
}

} // namespace kc::forms
