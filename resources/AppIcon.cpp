#include "AppIcon.h"

namespace kc::resources {

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/kobutacalc-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace kc::resources
