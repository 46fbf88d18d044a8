// The request/answer protocol of numtext_driver; see numtext_protocol.h.

#include "tests/calc/numtext_protocol.h"
#include "base/errors.h"
#include "calc/extended.h"
#include "calc/fparith.h"
#include "calc/numtext.h"

#include <bit>
#include <cfenv>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

template <typename T> std::optional<T> ParseHex(std::string_view text, std::size_t digits) {
    T value = 0;
    if (text.size() != digits)
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> ParseDouble(std::string_view text) {
    const auto bits = ParseHex<std::uint64_t>(text, 16);
    if (!bits)
        return std::nullopt;
    return std::bit_cast<double>(*bits);
}

std::optional<Extended> ParseExtended(std::string_view text) {
    if (text.size() != 20)
        return std::nullopt;
    const auto high = ParseHex<std::uint16_t>(text.substr(0, 4), 4);
    const auto low = ParseHex<std::uint64_t>(text.substr(4), 16);
    if (!high || !low)
        return std::nullopt;
    return FromBits(ExtendedBits{*high, *low});
}

// Splits "a b" at the one space; both parts must be non-empty.
bool SplitPair(std::string_view text, std::string_view& first, std::string_view& second) {
    const auto space = text.find(' ');
    if (space == std::string_view::npos)
        return false;
    first = text.substr(0, space);
    second = text.substr(space + 1);
    return true;
}

std::string AnswerRequest(std::string_view line) {
    const std::string_view bad = "error bad request";
    if (line.starts_with("parse ")) {
        if (line.size() < 8 || line[7] != ' ')
            return std::string(bad);
        return "ok " + Hex(ToBits(ParseNumber(line.substr(8), line[6])));
    }
    if (line.starts_with("store ")) {
        const auto value = ParseExtended(line.substr(6));
        if (!value)
            return std::string(bad);
        return "ok " + Hex(StoreDouble(*value));
    }
    if (line.starts_with("format ")) {
        if (line.size() < 9 || line[8] != ' ')
            return std::string(bad);
        const auto value = ParseDouble(line.substr(9));
        if (!value)
            return std::string(bad);
        return "ok " + FormatNumber(*value, line[7]);
    }
    const bool divide = line.starts_with("div ");
    if (divide || line.starts_with("mul ")) {
        std::string_view first, second;
        if (!SplitPair(line.substr(4), first, second))
            return std::string(bad);
        const auto a = ParseDouble(first);
        const auto b = ParseDouble(second);
        if (!a || !b)
            return std::string(bad);
        return "ok " + Hex(divide ? DivideDoubles(*a, *b) : MultiplyDoubles(*a, *b));
    }
    return std::string(bad);
}

} // namespace

std::string NumtextAnswer(std::string_view line) {
    std::string answer;
    try {
        answer = AnswerRequest(line);
    } catch (const AppError& error) {
        answer = std::string("error ") + error.what();
    }
    // Every call promises to leave the status flags clear; a leftover
    // flag would trip the caller's next check, so it fails the request.
    if (const int raised = std::fetestexcept(FE_ALL_EXCEPT)) {
        answer = "error status flags left raised: " + std::to_string(raised);
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    return answer;
}
