#pragma once
// The QR picture of a text, drawn by the build's picture tool
// (tools/pictures.py over the qrencode command). The program itself carries
// only its one picture, made at build time; this draws others, for tests.

#include <QByteArray>
#include <QImage>

// A size × size picture, black on white only, of text as a QR code (level M,
// 8-bit text, case kept). Every module is a whole square of pixels, as large as
// fits with a quiet zone of four modules around the symbol (fewer when the
// picture is too small for four), and the symbol sits in the middle.
// Returns a null image when text is empty, holds a NUL byte (no command line
// carries one) or is too long for any QR code, or when the symbol has more
// modules than the picture has pixels.
QImage QrImage(const QByteArray& text, int size);
