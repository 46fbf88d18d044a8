#include "settings/inifile.h"

#include "base/errors.h"
#include "settings/filestore.h"

#include <optional>

namespace {

void WriteIniFile(const std::string& path, std::string_view section, std::string_view key,
                  std::string_view value) {
    const auto fail = [&path]() { return AppError("Unable to write to " + path); };
    // Read and replaced through one lookup of the path: what is edited is
    // what was read.
    const EditOutcome outcome = EditFileAtomically(
        path, [&](FileRead state, const std::string& content) -> std::optional<std::string> {
            if (state == FileRead::Unusable)
                throw fail();
            IniFileText file = DecodeIniFile(content);
            if (file.encoding == IniFileText::Encoding::Unsupported)
                throw fail();
            file.text = SetIniValue(file.text, section, key, value);
            std::string updated = EncodeIniFile(file);
            if (state == FileRead::Read && updated == content)
                return std::nullopt; // already so: nothing to write, nothing to refuse
            return updated;
        });
    if (outcome == EditOutcome::Failed)
        throw fail();
}

} // namespace

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key) {
    std::string content;
    if (ReadWholeFile(path, content) != FileRead::Read)
        return {};
    return FindIniValue(DecodeIniFile(content).text, section, key);
}

bool IniFileInForeignEncoding(const std::string& path) {
    std::string content;
    return ReadWholeFile(path, content) == FileRead::Read &&
           DecodeIniFile(content).encoding == IniFileText::Encoding::Unsupported;
}

void WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
    try {
        WriteIniFile(path, section, key, value);
    } catch (const AppError&) {
        throw;
    } catch (...) {
        // A name or value the file cannot hold, or no memory left.
        throw AppError("Unable to write to " + path);
    }
}
