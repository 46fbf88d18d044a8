#include "settings/initext.h"

#include <optional>
#include <stdexcept>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

struct Line {
    size_t begin = 0;   // first byte
    size_t end = 0;     // end of the text, before "\r\n" or "\n"
    size_t next = 0;    // first byte of the following line
    bool ended = false; // has a line break
};

// Walks the lines of a text; every byte belongs to exactly one line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool Next(Line& line) {
        if (pos_ >= text_.size())
            return false;
        line.begin = pos_;
        const size_t brk = text_.find_first_of("\r\n", pos_);
        if (brk == std::string_view::npos || (text_[brk] == '\r' && brk + 1 == text_.size())) {
            // A "\r" as the very last byte is the start of a line break that
            // an edit completes; it is not part of the line.
            line.end = brk == std::string_view::npos ? text_.size() : brk;
            line.next = text_.size();
            line.ended = false;
        } else {
            // "\r\n", "\n", or a "\r" alone, as the profile API ends lines.
            line.end = brk;
            line.next = (text_[brk] == '\r' && text_[brk + 1] == '\n') ? brk + 2 : brk + 1;
            line.ended = true;
        }
        pos_ = line.next;
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

enum class LineKind { Other, Section, Key };

struct LineParts {
    LineKind kind = LineKind::Other;
    std::string_view name; // section or key name, trimmed
    bool hasValue = false; // key line with "="
    size_t valueBegin = 0; // trimmed value, as offsets into the text
    size_t valueEnd = 0;
};

LineParts Classify(std::string_view text, const Line& line) {
    LineParts parts;
    const std::string_view whole = text.substr(line.begin, line.end - line.begin);
    const std::string_view s = TrimLeft(whole);
    if (s.empty() || s.front() == ';')
        return parts;
    // The name runs to the last "]"; without one the line is a key line.
    if (const size_t close = s.rfind(']'); s.front() == '[' && close != std::string_view::npos) {
        parts.kind = LineKind::Section;
        parts.name = Trim(s.substr(1, close - 1));
        return parts;
    }
    parts.kind = LineKind::Key;
    const size_t eq = s.find('=');
    if (eq == std::string_view::npos) {
        parts.name = Trim(s);
        return parts;
    }
    parts.name = Trim(s.substr(0, eq));
    const std::string_view value = Trim(s.substr(eq + 1));
    parts.hasValue = true;
    parts.valueBegin = static_cast<size_t>(value.data() - text.data());
    parts.valueEnd = parts.valueBegin + value.size();
    return parts;
}

// Added lines end the platform's way, whatever the text's own lines do, as
// the profile API writes them.
#if defined(_WIN32)
constexpr std::string_view kEol = "\r\n";
#else
constexpr std::string_view kEol = "\n";
#endif

// The bytes that end an unterminated last line: a dangling "\r" only lacks
// its "\n".
std::string_view BreakAfter(std::string_view text) {
    return text.ends_with('\r') ? std::string_view("\n") : kEol;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

std::string FindIniValue(std::string_view content, std::string_view section, std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    LineReader reader(content);
    Line line;
    bool inSection = false;
    while (reader.Next(line)) {
        const LineParts parts = Classify(content, line);
        if (parts.kind == LineKind::Section) {
            if (inSection)
                return {}; // only the first section of the name counts
            inSection = SameName(parts.name, section);
        } else if (inSection && parts.kind == LineKind::Key && SameName(parts.name, key)) {
            if (!parts.hasValue)
                return {};
            std::string_view value =
                content.substr(parts.valueBegin, parts.valueEnd - parts.valueBegin);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return std::string(value.substr(0, kIniMaxValueLength));
        }
    }
    return {};
}

std::string SetIniValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || section.find(']') != std::string_view::npos || HasLineBreak(section))
        throw std::invalid_argument("INI section name cannot be stored");
    if (key.empty() || key.find('=') != std::string_view::npos || key.front() == ';' ||
        key.front() == '[' || HasLineBreak(key))
        throw std::invalid_argument("INI key name cannot be stored");
    if (HasLineBreak(value))
        throw std::invalid_argument("INI value cannot be stored");

    std::string result;
    result.reserve(content.size() + section.size() + key.size() + value.size() + 8);

    LineReader reader(content);
    Line line;
    bool inSection = false;
    std::optional<Line> anchor; // line after which a missing key goes
    while (reader.Next(line)) {
        const LineParts parts = Classify(content, line);
        if (parts.kind == LineKind::Section) {
            if (inSection)
                break;
            if (!anchor && SameName(parts.name, section)) {
                inSection = true;
                anchor = line;
            }
        } else if (inSection && parts.kind == LineKind::Key) {
            if (SameName(parts.name, key)) {
                const size_t from = parts.hasValue ? parts.valueBegin : line.end;
                const size_t to = parts.hasValue ? parts.valueEnd : line.end;
                result.append(content.substr(0, from));
                if (!parts.hasValue)
                    result += '=';
                result.append(value);
                result.append(content.substr(to));
                return result;
            }
            anchor = line;
        }
    }

    if (anchor) {
        result.append(content.substr(0, anchor->next));
        // A last line without a line break is ended first.
        if (!anchor->ended)
            result.append(BreakAfter(content));
        result.append(key).append("=").append(value).append(kEol);
        result.append(content.substr(anchor->next));
        return result;
    }

    result.append(content);
    if (!content.empty() && content.back() != '\n')
        result.append(BreakAfter(content));
    result.append("[").append(section).append("]").append(kEol);
    result.append(key).append("=").append(value).append(kEol);
    return result;
}
