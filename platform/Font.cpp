#include "Font.h"

#include <QApplication>

namespace kc::platform {

QFont JapaneseFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")});
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void InstallApplicationFont()
{
    QApplication::setFont(JapaneseFont());
}

} // namespace kc::platform
