#include "PrintSurface.h"

namespace kc::platform {

void PrintSurface::PrintLine(const QString& text)
{
    DrawText(currentX_, currentY_, text);
    currentX_ = 0;
    currentY_ += LineHeight();
}

} // namespace kc::platform
