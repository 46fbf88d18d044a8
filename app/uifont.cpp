#include "uifont.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

QString PickFamily() {
    // Song faces first, in the order a Chinese desktop would offer them.
    static const char* const kSong[] = {
        "宋体",           "SimSun",           "NSimSun",           "AR PL UMing CN",
        "AR PL UMing TW", "AR PL SungtiL GB", "Noto Serif CJK SC", "Source Han Serif SC",
        "Noto Serif CJK", "FandolSong",
    };
    const QStringList installed = QFontDatabase::families();
    for (const char* family : kSong) {
        if (installed.contains(QString::fromUtf8(family), Qt::CaseInsensitive))
            return QString::fromUtf8(family);
    }
    const QStringList cjk = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString& family : cjk) {
        if (!QFontDatabase::isPrivateFamily(family))
            return family;
    }
    return {};
}

} // namespace

QFont UiFont(int pixelSize) {
    static const QString family = PickFamily();
    QFont font;
    if (!family.isEmpty())
        font.setFamilies({family});
    font.setPixelSize(pixelSize);
    return font;
}
