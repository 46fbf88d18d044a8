#include "ui/uifont.h"

#include <QStringList>

QFont UiFont(int pixelSize) {
    // Song faces in the order a Chinese desktop would offer them. Qt takes
    // the first one installed and finds any other CJK face for glyphs the
    // chosen one lacks, so no caption ever shows boxes. Naming the faces,
    // rather than listing every installed family, keeps start-up fast.
    static const QStringList kSongFaces = {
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
    font.setFamilies(kSongFaces);
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    return font;
}
