// Reads a 24-bit bitmap file and prints the text of the QR code in it, as a
// phone would read it; exits 1 when there is none. Built for the host by the
// Windows test script.
#define ZX_USE_UTF8 // the library's next interface
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

// Exit codes: 2 for a wrong argument count, 1 for an unusable file or no valid code, 3 when the
// text was read but some pixel is neither pure black nor pure white, 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
    // Little-endian read without a bounds check, so call it only after the 54-byte size test
    // below. The signed result lets a negative height through.
    auto u32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                         file[at + 3] << 24);
    };
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || file[28] != 24)
        return 1;
    const int offset = u32(10), width = u32(18), rows = u32(22);
    const int height = rows < 0 ? -rows : rows;
    // Bitmap rows are padded to a multiple of four bytes: width 5 needs 15, stored as 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    if (file.size() < static_cast<std::size_t>(offset) + static_cast<std::size_t>(stride) * height)
        return 1;
    std::vector<unsigned char> grey(static_cast<std::size_t>(width) * height);
    int blackOrWhite = 0;
    for (int y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first: with 3 rows, y = 0 reads stored
        // row 2. A negative height means top row first.
        const int source = rows < 0 ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &file[offset + source * stride + x * 3];
            grey[y * width + x] = static_cast<unsigned char>((p[0] + p[1] + p[2]) / 3);
            blackOrWhite += (p[0] == p[1] && p[1] == p[2] && (p[0] == 0 || p[0] == 255));
        }
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(
        ZXing::ImageView(grey.data(), width, height, ZXing::ImageFormat::Lum), hints);
    if (!result.isValid())
        return 1;
    const ZXing::ByteArray& bytes = result.bytes();
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // The statistics go to stderr so that stdout holds nothing but the decoded bytes.
    std::fprintf(stderr, "%dx%d, %d of %d pixels black or white\n", width, height, blackOrWhite,
                 width * height);
    return blackOrWhite == width * height ? 0 : 3;
}
