// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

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
    // No hinting: the light auto-hinter would page in 1.5 MB of the font
    // file at the first text drawn. Full hinting saves as much but rounds
    // the digits up to whole pixels, wider than the font's design widths
    // that the windows' fixed places were laid out for.
    font.setHintingPreference(QFont::PreferNoHinting);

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
