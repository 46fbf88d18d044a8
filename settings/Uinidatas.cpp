#include "settings/Uinidatas.h"

#include "base/errors.h"
#include "settings/exepath.h"
#include "settings/filestore.h"
#include "settings/inifile.h"
#include "settings/placementfacts.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr std::string_view kSection = "Setting";
constexpr std::string_view kKey = "bChinese";

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whole, NUL bytes included, as the path it names may hold one.
void WriteToStderr(const std::string& message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
}

std::atomic<TIniDatas::SaveFailureReporter> g_reporter{&WriteToStderr};

void ReportSaveFailure(const std::string& message) noexcept {
    try {
        g_reporter.load()(message);
    } catch (...) {
        // A reporter that throws has nowhere left to report to.
    }
}

} // namespace

int IniStrToIntDef(std::string_view text, int def) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (text.empty())
        return def;

    size_t prefix = 0;
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X')
        prefix = 1;
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        prefix = 2;
    if (prefix > 0) {
        const std::string_view digits = text.substr(prefix);
        if (digits.empty())
            return def;
        std::uint64_t value = 0;
        for (const char c : digits) {
            const int d = HexDigit(c);
            if (d < 0)
                return def;
            value = value * 16 + static_cast<unsigned>(d);
            if (value > 0xFFFFFFFFu)
                return def;
        }
        return static_cast<int>(static_cast<std::uint32_t>(value));
    }

    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return def;
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return def;
        value = value * 10 + (c - '0');
        if (value > limit)
            return def;
    }
    return static_cast<int>(negative ? -value : value);
}

TIniDatas::TIniDatas() : TIniDatas(ExecutablePath()) {}

TIniDatas::TIniDatas(std::string exePath) : exePath_(std::move(exePath)) {
    Read();
}

TIniDatas::TIniDatas(const IniPlacementFacts& facts) : exePath_(facts.exePath), facts_(facts) {
    Read();
}

TIniDatas::TIniDatas(ReadLater) : TIniDatas(ReadLater{}, ExecutablePath()) {}

TIniDatas::TIniDatas(ReadLater, std::string exePath) : exePath_(std::move(exePath)) {
    SetDefaults();
}

void TIniDatas::Read() {
    SetDefaults();
    FileName = GetIniFileName();
    Load();
}

TIniDatas::~TIniDatas() {
    try {
        Save();
    } catch (const AppError& e) {
        ReportSaveFailure(e.Message());
    } catch (...) {
        ReportSaveFailure("Unable to write to " + FileName);
    }
}

void TIniDatas::SetDefaults() {
    FileName.clear();
    bChinese = true;
    chosen_ = false;
    location_ = {};
}

std::string TIniDatas::GetIniFileName() {
    location_ = ChooseIniLocation(facts_ ? *facts_ : GatherPlacementFacts(exePath_));
    // With nowhere to write, the file read is the one the program names.
    FileName = location_.place == IniPlace::SessionOnly ? location_.readPath : location_.writePath;
    return FileName;
}

// The file the choice is read from: FileName, except that a program keeping
// its settings in the per-user folder reads the file beside it until its own
// exists.
std::string TIniDatas::StoredIn() const {
    if (location_.place == IniPlace::UserStore && location_.readPath != FileName &&
        !PathExists(FileName))
        return location_.readPath;
    return FileName;
}

// A copy of the program named after its own settings file (or a link to it)
// is no settings file.
bool TIniDatas::IsProgram(const std::string& path) const {
    return !exePath_.empty() && SameFile(path, exePath_);
}

bool TIniDatas::ReadStored() const {
    const std::string stored = StoredIn();
    if (IsProgram(stored))
        return true;
    return IniStrToIntDef(ReadIniString(stored, kSection, kKey), 1) != 0;
}

int TIniDatas::Load() {
    bChinese = ReadStored();
    return 0;
}

int TIniDatas::Save() {
    // No store to write to: the choice lasts for the session.
    if (location_.place == IniPlace::SessionOnly)
        return 0;
    if (IsProgram(FileName))
        return 0;
    // A file the program does not edit is left alone unless the user asked
    // for something it cannot keep.
    if (!chosen_ && IniFileInForeignEncoding(FileName))
        return 0;
    // Read again just before writing: another copy may have saved a choice
    // since this one started.
    const bool chinese = chosen_ ? bChinese : ReadStored();
    // An untouched run would only copy the default into a per-user file not
    // there yet; when that cannot be made, nothing is lost.
    bool quiet = false;
    if (location_.place == IniPlace::UserStore) {
        quiet = !chosen_ && !PathExists(FileName);
        CreateParentFolders(FileName);
    }
    try {
        WriteIniString(FileName, kSection, kKey, chinese ? "1" : "0");
    } catch (const AppError&) {
        if (!quiet)
            throw;
    }
    return 0;
}

void TIniDatas::SetSaveFailureReporter(SaveFailureReporter reporter) {
    g_reporter.store(reporter ? reporter : &WriteToStderr);
}
