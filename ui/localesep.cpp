#include "localesep.h"

#include "numtext.h"

#include <QLocale>

char SeparatorFromLocale(const QLocale& locale) {
    const QString symbol = locale.decimalPoint();
    if (symbol.size() == 1 && symbol.front().unicode() < 0x80)
        return static_cast<char>(symbol.front().unicode());
    return '.';
}

void ReadDecimalSeparator() {
    SetDecimalSeparator(SeparatorFromLocale(QLocale::system()));
}
