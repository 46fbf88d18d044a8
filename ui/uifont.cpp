#include "ui/uifont.h"

#include <QStringList>

QFont UiFont(int pixelSize) {
    // Latin text first from a face that tells 1, l and I apart: the Song
    // faces draw them alike. It is fixed-width, as the Song faces' own Latin
    // is; the package depends on fonts-dejavu-core, which has it. Chinese,
    // which it lacks, comes from the Song faces, in the order a Chinese
    // desktop would offer them. Qt takes the first one installed and finds
    // any other CJK face for glyphs the chosen ones lack, so no caption ever
    // shows boxes. Naming the faces, rather than listing every installed
    // family, keeps start-up fast.
    static const QStringList kFaces = {
        QStringLiteral("DejaVu Sans Mono"),
        QStringLiteral("宋体"),
        QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"),
        QStringLiteral("AR PL SungtiL GB"),
        QStringLiteral("AR PL UMing CN"),
        QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Source Han Serif SC"),
        QStringLiteral("FandolSong"),
    };
    QFont font;
    font.setFamilies(kFaces);
    // Fixed-width as the first face is: with the serif hint, fontconfig's
    // fallbacks under a Chinese locale put DejaVu Serif in too, whose file
    // cost start-up some 170 kB of memory for no glyph shown.
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixelSize);
    return font;
}
