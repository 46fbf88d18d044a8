// libFuzzer target for the INI reader and editor: any file must parse without
// harm, decoding and encoding it again must give back every byte, and setting
// the one value must make it readable while every other lookup, and every
// byte of the text outside the changed span, stays as it was.

#include "settings/Uinidatas.h"
#include "settings/inifile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the value to store; the rest is the file.
    const std::string_view value = (data[0] & 1) ? "1" : "0";
    const std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);

    IniFileText file = DecodeIniFile(raw);
    // A file the program does not edit holds nothing and is never written.
    if (file.encoding == IniFileText::Encoding::Unsupported) {
        Check(file.text.empty());
        return 0;
    }
    Check(EncodeIniFile(file) == raw);
    const std::string before = file.text;

    const std::string old = FindIniValue(before, "Setting", "bChinese");
    Check(old.size() <= kIniMaxValueLength);
    IniStrToIntDef(old, 1);

    const std::string after = SetIniValue(before, "Setting", "bChinese", value);
    Check(FindIniValue(after, "Setting", "bChinese") == value);
    for (const char* section : {"Setting", "Other", "setting"}) {
        for (const char* key : {"other", "x", "bChinese2"})
            Check(FindIniValue(after, section, key) == FindIniValue(before, section, key));
    }
    Check(FindIniValue(after, "Other", "bChinese") == FindIniValue(before, "Other", "bChinese"));

    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // Only the old value (and its quotes) may go; a cut value was longer.
    const std::size_t removed = before.size() - prefix - suffix;
    Check(old.size() == kIniMaxValueLength || removed <= old.size() + 2);

    // The edited text goes back in the file's own encoding and reads the same.
    file.text = after;
    const IniFileText saved = DecodeIniFile(EncodeIniFile(file));
    Check(saved.encoding == file.encoding && saved.text == after && saved.tail == file.tail);
    return 0;
}
