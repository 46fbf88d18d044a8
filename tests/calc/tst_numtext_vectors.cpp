// The vectors written by tools/numtext_model.py, answered by the number core
// and compared with the model's answers: in this process through the
// protocol numtext_driver speaks, and, given --driver-answers=<file>, as a
// numtext_driver program answered them when handed the vector file itself.

#include "tests/calc/numtext_protocol.h"
#include "tests/testargs.h"

#include <doctest/doctest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    REQUIRE_MESSAGE(file.good(), "cannot read ", path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line))
        lines.push_back(line);
    return lines;
}

std::string Shorten(const std::string& line) {
    return line.size() <= 120
               ? line
               : line.substr(0, 100) + "... (" + std::to_string(line.size()) + " bytes)";
}

// The model's file: comment lines, then each request followed by its answer.
struct Vectors {
    std::vector<std::string> lines;
    std::vector<std::size_t> requests; // line index of every request
};

Vectors ReadVectors() {
    Vectors vectors{ReadLines(NUMTEXT_VECTORS), {}};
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
void CompareWithModel(const Vectors& vectors, const std::vector<std::string>& answers) {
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

struct ProtocolCase {
    const char* name;
    const char* request;
    const char* answer;
};

// clang-format off
const ProtocolCase kProtocol[] = {
    {"parse",              "parse . 0.5",                           "ok 3ffe8000000000000000"},
    {"parse keeps spaces", "parse .  ",                             "error ' ' is not a valid floating point value"},
    {"parse empty text",   "parse . ",                              "error '' is not a valid floating point value"},
    {"format",             "format . 3fe0000000000000",             "ok 0.5"},
    {"store",              "store 3ffe8000000000000000",            "ok 3fe0000000000000"},
    {"div",                "div 4075400000000000 3fe0000000000000", "ok 4085400000000000"},
    {"mul",                "mul 4075400000000000 3fe0000000000000", "ok 4065400000000000"},
    {"unknown verb",       "add 1 2",                               "error bad request"},
    {"empty line",         "",                                      "error bad request"},
    {"parse without text", "parse .",                               "error bad request"},
    {"short hex",          "format . 3fe",                          "error bad request"},
    {"not hex",            "store 3ffe800000000000000g",            "error bad request"},
    {"one operand",        "div 3fe0000000000000",                  "error bad request"},
};
// clang-format on

} // namespace

TEST_CASE("numtext protocol: one answer per request") {
    for (const ProtocolCase& c : kProtocol) {
        CAPTURE(c.name);
        CHECK(NumtextAnswer(c.request) == c.answer);
        // A bad request leaves nothing behind for the next one.
        CHECK(NumtextAnswer("parse . 1") == "ok 3fff8000000000000000");
    }
}

TEST_CASE("numtext vectors: the model's answers, in this process") {
    const Vectors vectors = ReadVectors();
    std::vector<std::string> answers(vectors.lines.size());
    for (const std::size_t i : vectors.requests)
        answers[i] = NumtextAnswer(vectors.lines[i]);
    CompareWithModel(vectors, answers);
    MESSAGE(vectors.requests.size(), " requests answered in process");
}

TEST_CASE("numtext vectors: the model's answers, from numtext_driver") {
    const std::string path = testargs::Value("driver-answers");
    if (path.empty()) {
        MESSAGE("no --driver-answers=<file>: the driver's answers are not checked in this run");
        return;
    }
    // The driver answered every line of the vector file, comments and the
    // model's answers included: line for line, so answer i belongs to line i.
    const Vectors vectors = ReadVectors();
    const std::vector<std::string> answers = ReadLines(path);
    REQUIRE(answers.size() == vectors.lines.size());
    CompareWithModel(vectors, answers);
    MESSAGE(vectors.requests.size(), " requests answered by the driver (", path, ")");
}
