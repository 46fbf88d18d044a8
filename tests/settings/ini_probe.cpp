// The project's side of the differential test against the Windows profile
// API (ini_profile_diff.py): reads and writes INI files with the settings
// layer, a batch of requests in one process.
//
//   ini_probe <requests> <answers>
//
// Request lines, names and values in hex:
//   R <file> <section> <key>          -> the value ReadIniString finds, in hex
//   W <file> <section> <key> <value>  -> "ok" once SetIniValue has set it in
//                                        the file (UTF-16 ones in UTF-16), or
//                                        "error <message>"
// Fields are separated by tabs. The edit is written in place without
// WriteIniString's flush to disk: twenty thousand of those take minutes on a
// busy disk, and the atomic save is tested on its own.

#include "settings/inifile.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::string> Unhex(const std::string& hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned byte = 0;
        if (std::sscanf(hex.c_str() + i, "%2x", &byte) != 1)
            return std::nullopt;
        out += static_cast<char>(byte);
    }
    return out;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[3];
    for (const unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

std::optional<std::string> Answer(const std::string& line) {
    const std::vector<std::string> f = Split(line);
    if (f.size() == 4 && f[0] == "R") {
        const auto section = Unhex(f[2]);
        const auto key = Unhex(f[3]);
        if (!section || !key)
            return std::nullopt;
        return Hex(ReadIniString(f[1], *section, *key));
    }
    if (f.size() == 5 && f[0] == "W") {
        const auto section = Unhex(f[2]);
        const auto key = Unhex(f[3]);
        const auto value = Unhex(f[4]);
        if (!section || !key || !value)
            return std::nullopt;
        std::ifstream in(f[1], std::ios::binary);
        const std::string content{std::istreambuf_iterator<char>(in), {}};
        if (!in && !in.eof())
            return "error cannot read " + f[1];
        std::string edited;
        try {
            // As WriteIniString edits: in the file's own encoding.
            IniFileText file = DecodeIniFile(content);
            file.text = SetIniValue(file.text, *section, *key, *value);
            edited = EncodeIniFile(file);
        } catch (const std::exception& e) {
            return std::string("error ") + e.what();
        }
        std::ofstream out(f[1], std::ios::binary | std::ios::trunc);
        out << edited;
        out.close();
        return out ? "ok" : "error cannot write " + f[1];
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ini_probe <requests> <answers>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ofstream out(argv[2], std::ios::binary);
    if (!in || !out) {
        std::cerr << "ini_probe: cannot open " << argv[1] << " or " << argv[2] << "\n";
        return 2;
    }
    std::string line;
    for (unsigned long n = 1; std::getline(in, line); ++n) {
        const std::optional<std::string> answer = Answer(line);
        if (!answer) {
            std::cerr << "ini_probe: bad request " << n << "\n";
            return 2;
        }
        out << *answer << '\n';
    }
    out.close();
    return out ? 0 : 2;
}
