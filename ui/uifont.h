#pragma once

#include <QFont>

// The interface font at the given pixel height: "宋体" where installed,
// otherwise a Song (serif) CJK face, otherwise any CJK face, so that every
// bilingual caption renders.
QFont UiFont(int pixelSize);
