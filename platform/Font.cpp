#include "Font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

namespace kc::platform {

QFont JapaneseFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")});
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);

    // When the font found writes Japanese, every glyph comes from it: no
    // borrowed glyphs of other widths, and Qt need not look for fallback
    // fonts (a good part of the start-up). Otherwise other fonts must fill in.
    static const bool writesJapanese = [&] {
        QFont single = font;
        single.setStyleStrategy(QFont::NoFontMerging);
        return QFontDatabase::writingSystems(QFontInfo(single).family()).contains(QFontDatabase::Japanese);
    }();
    if (writesJapanese)
        font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void InstallApplicationFont()
{
    QApplication::setFont(JapaneseFont());
}

} // namespace kc::platform
