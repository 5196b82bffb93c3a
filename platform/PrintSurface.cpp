// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrintSurface.h"

namespace kc::platform {

void PrintSurface::PrintLine(const QString& text)
{
    DrawText(currentX_, currentY_, text);
    currentX_ = 0;
    // The step grows with the text scale: at scale 2 and a 240-twip line height, y moves down 480
    // twips.
    currentY_ += LineHeight() * textScale_;
}

void PrintSurface::PrintLineAt(float x, float y, const QString& text)
{
    currentX_ = x;
    currentY_ = y;
    PrintLine(text);
}

} // namespace kc::platform
