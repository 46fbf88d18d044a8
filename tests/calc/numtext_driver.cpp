// Line-oriented front end to the number text core, so that an outside model
// can check it request by request: one request a line on standard input, one
// answer a line on standard output (the protocol is in numtext_protocol.h).
//
//   numtext_driver [REQUESTS [ANSWERS]]
//
// reads the requests from the file REQUESTS instead, and writes the answers
// to the file ANSWERS: a way in where standard input cannot be handed over,
// as for a test run through an emulator.

#include "tests/calc/numtext_protocol.h"

#include <fstream>
#include <iostream>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#if defined(_WIN32)
    // Requests and answers are bytes: no CRLF translation either way, and a
    // Ctrl-Z in a request does not end the input.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    if (argc > 3) {
        std::cerr << "usage: numtext_driver [REQUESTS [ANSWERS]]\n";
        return 2;
    }
    std::ifstream requestFile;
    std::ofstream answerFile;
    if (argc > 1) {
        requestFile.open(argv[1], std::ios::binary);
        if (!requestFile) {
            std::cerr << "numtext_driver: cannot read " << argv[1] << '\n';
            return 1;
        }
    }
    if (argc > 2) {
        answerFile.open(argv[2], std::ios::binary | std::ios::trunc);
        if (!answerFile) {
            std::cerr << "numtext_driver: cannot write " << argv[2] << '\n';
            return 1;
        }
    }
    std::istream& in = argc > 1 ? static_cast<std::istream&>(requestFile) : std::cin;
    std::ostream& out = argc > 2 ? static_cast<std::ostream&>(answerFile) : std::cout;
    std::string line;
    while (std::getline(in, line)) {
        out << NumtextAnswer(line) << '\n';
        if (argc <= 2)
            out.flush(); // a caller may wait for each answer before the next request
    }
    return out ? 0 : 1;
}
