#include "ui/qrimage.h"

#include <qrencode.h>

#include <memory>

namespace {

constexpr int kQuietZone = 4;

struct QrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

QImage QrImage(const QByteArray& text, int size) {
    // The encoder takes a C string: a NUL inside the text would cut it short.
    if (text.isEmpty() || text.contains('\0') || size <= 0)
        return {};
    const std::unique_ptr<QRcode, QrCodeFree> code(
        QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (!code)
        return {};
    const int modules = code->width;
    if (modules > size)
        return {};

    // The widest quiet zone, up to four modules, that still leaves room for
    // one pixel per module; then the largest whole module that fits with it.
    int quiet = kQuietZone;
    while (modules + 2 * quiet > size)
        --quiet;
    const int scale = size / (modules + 2 * quiet);
    const int origin = (size - scale * modules) / 2;

    QImage image(size, size, QImage::Format_RGB888);
    image.fill(Qt::white);
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each module byte is "dark"; the others describe its role.
            if (!(code->data[y * modules + x] & 1))
                continue;
            for (int py = 0; py < scale; ++py) {
                for (int px = 0; px < scale; ++px)
                    image.setPixel(origin + x * scale + px, origin + y * scale + py, black);
            }
        }
    }
    return image;
}
