#pragma once

#include <QIcon>

namespace kc::resources {

// The program's icon, a piglet piggy bank, at 16, 32, 48 and 256 pixels.
QIcon AppIcon();

} // namespace kc::resources
