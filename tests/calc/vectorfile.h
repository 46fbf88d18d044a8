#pragma once
// The vector file tools/numtext_model.py writes (comment lines, then each
// request followed by its answer), and answers compared with the model's.

#include <doctest/doctest.h>

#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    REQUIRE_MESSAGE(file.good(), "cannot read ", path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line))
        lines.push_back(line);
    return lines;
}

// A line short enough for a failure report.
inline std::string Shorten(const std::string& line) {
    return line.size() <= 120
               ? line
               : line.substr(0, 100) + "... (" + std::to_string(line.size()) + " bytes)";
}

struct Vectors {
    std::vector<std::string> lines;
    std::vector<std::size_t> requests; // line index of every request; its answer follows
};

inline Vectors ReadVectors(const std::string& path) {
    Vectors vectors{ReadLines(path), {}};
    for (std::size_t i = 0; i < vectors.lines.size(); ++i) {
        if (vectors.lines[i].starts_with('#'))
            continue;
        REQUIRE_MESSAGE(i + 1 < vectors.lines.size(),
                        "request without an answer at the end of the file");
        vectors.requests.push_back(i++);
    }
    REQUIRE_MESSAGE(vectors.requests.size() > 1000, "vector file looks truncated");
    return vectors;
}

// Compares answers[i] with the model's answer to the request on line i.
inline void CompareWithModel(const Vectors& vectors, const std::vector<std::string>& answers) {
    std::string report;
    int mismatches = 0;
    for (const std::size_t i : vectors.requests) {
        const std::string& expected = vectors.lines[i + 1];
        if (answers[i] == expected)
            continue;
        if (++mismatches <= 8) {
            report += "\n  request:  " + Shorten(vectors.lines[i]) +
                      "\n  expected: " + Shorten(expected) + "\n  actual:   " + Shorten(answers[i]);
        }
    }
    INFO(mismatches, " of ", vectors.requests.size(), " answers differ from the model:", report);
    CHECK(mismatches == 0);
}
