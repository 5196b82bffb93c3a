// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AppIcon.h"

namespace kc::resources {

QIcon AppIcon()
{
    // QIcon decodes each file as it is added: once per program, and without
    // the 256-pixel picture, which is for the desktop's icon theme. Kept until
    // the process ends: pixmaps must not outlive the application object.
    static const QIcon* icon = [] {
        auto* loaded = new QIcon;
        for (int size : {16, 32, 48})
            loaded->addFile(QStringLiteral(":/icons/kobutacalc-%1.png").arg(size), QSize(size, size));
        return loaded;
    }();
    return *icon;
}

} // namespace kc::resources
