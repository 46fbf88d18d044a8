/* Reads values through the Windows profile API (GetPrivateProfileStringA), as
 * the original program did, for a whole batch of files in one process: under
 * Wine a process costs seconds, a lookup microseconds.
 *
 *   profile_probe.exe <requests> <answers>
 *
 * Each request line is "<file>\t<section hex>\t<key hex>"; each answer line is
 * the value in hex, read with the program's 2048-byte buffer. Files are read
 * and written in binary so that no byte is translated. */

#include <windows.h>

#include <stdio.h>
#include <string.h>

static int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* Decodes hex into out (NUL-terminated); 0 on a malformed text. */
static int Unhex(const char* hex, char* out, size_t size) {
    const size_t n = strlen(hex);
    if (n % 2 != 0 || n / 2 >= size)
        return 0;
    for (size_t i = 0; i < n / 2; ++i) {
        const int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return 0;
        out[i] = (char)(hi * 16 + lo);
    }
    out[n / 2] = '\0';
    return 1;
}

int main(int argc, char** argv) {
    static char line[16384], section[4096], key[4096], value[2048];
    if (argc != 3) {
        fprintf(stderr, "usage: profile_probe <requests> <answers>\n");
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    FILE* out = fopen(argv[2], "wb");
    if (!in || !out) {
        fprintf(stderr, "profile_probe: cannot open %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    unsigned long count = 0;
    while (fgets(line, sizeof line, in)) {
        line[strcspn(line, "\r\n")] = '\0';
        char* file = line;
        char* sectionHex = strchr(file, '\t');
        char* keyHex = sectionHex ? strchr(sectionHex + 1, '\t') : NULL;
        if (!keyHex) {
            fprintf(stderr, "profile_probe: bad request %lu\n", count + 1);
            return 2;
        }
        *sectionHex++ = '\0';
        *keyHex++ = '\0';
        if (!Unhex(sectionHex, section, sizeof section) || !Unhex(keyHex, key, sizeof key)) {
            fprintf(stderr, "profile_probe: bad hex in request %lu\n", count + 1);
            return 2;
        }
        const DWORD n = GetPrivateProfileStringA(section, key, "", value, sizeof value, file);
        for (DWORD i = 0; i < n; ++i)
            fprintf(out, "%02x", (unsigned char)value[i]);
        fputc('\n', out);
        ++count;
    }
    fclose(in);
    if (fclose(out) != 0)
        return 2;
    return 0;
}
