#pragma once
// The QR picture of a text, drawn for the screen.

#include <QByteArray>
#include <QImage>

// A size × size picture, black on white only, of text as a QR code (level M,
// 8-bit text, case kept). Every module is a whole square of pixels, as large as
// fits with a quiet zone of four modules around the symbol (fewer when the
// picture is too small for four), and the symbol sits in the middle.
// Returns a null image when text is empty, holds a NUL byte or is too long for
// any QR code, or when the symbol has more modules than the picture has pixels.
QImage QrImage(const QByteArray& text, int size);
