// The vectors written by tools/numtext_model.py, answered by the number core
// and compared with the model's answers: in this process through the
// protocol numtext_driver speaks, and, given --driver-answers=<file>, as a
// numtext_driver program answered them when handed the vector file itself.

#include "tests/calc/numtext_protocol.h"
#include "tests/calc/vectorfile.h"
#include "tests/testargs.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

namespace {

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
    const Vectors vectors = ReadVectors(NUMTEXT_VECTORS);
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
    const Vectors vectors = ReadVectors(NUMTEXT_VECTORS);
    const std::vector<std::string> answers = ReadLines(path);
    REQUIRE(answers.size() == vectors.lines.size());
    CompareWithModel(vectors, answers);
    MESSAGE(vectors.requests.size(), " requests answered by the driver (", path, ")");
}
