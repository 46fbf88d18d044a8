#include "settings/Uinidatas.h"

#include "base/errors.h"
#include "settings/exepath.h"
#include "settings/inifile.h"
#include "settings/location.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#if defined(_WIN32)
#include "settings/winfiles.h"

#include <windows.h>
#else
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr std::string_view kSection = "Setting";
constexpr std::string_view kKey = "bChinese";
// The per-user folder, under the user's configuration folder.
constexpr std::string_view kUserFolder = "belvano";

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

#if !defined(_WIN32)
// Creates the missing folders above path, private to the user. Failures are
// left to the write that follows, which reports them.
void MakeParentFolders(const std::string& path) {
    const size_t last = path.rfind('/');
    if (last == std::string::npos || last == 0)
        return;
    for (size_t pos = path.find('/', 1); pos != std::string::npos && pos <= last;
         pos = path.find('/', pos + 1)) {
        const std::string folder = path.substr(0, pos);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return;
    }
}
#endif

// Anything at the path, even a dangling link or what cannot be examined.
bool Exists(const std::string& path) {
    std::error_code error;
    const std::u8string utf8(path.begin(), path.end());
    return std::filesystem::symlink_status(std::filesystem::path(utf8), error).type() !=
           std::filesystem::file_type::not_found;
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

std::string UserIniPath(const IniPlacementFacts& facts) {
#if defined(_WIN32)
    if (!facts.appData || facts.appData->empty())
        return {};
    std::string base = *facts.appData;
    while (!base.empty() && (base.back() == '\\' || base.back() == '/'))
        base.pop_back();
    const std::string beside = ChangeFileExt(facts.exePath, ".ini");
    const std::string name = beside.substr(beside.find_last_of("\\/:") + 1);
    return base + "\\" + std::string(kUserFolder) + "\\" + name;
#else
    const auto withoutTrailingSlashes = [](std::string path) {
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        return path;
    };
    std::string base;
    // Relative XDG paths are invalid and must be ignored.
    if (facts.xdgConfigHome && facts.xdgConfigHome->starts_with('/'))
        base = withoutTrailingSlashes(*facts.xdgConfigHome);
    else if (facts.home && !facts.home->empty())
        base = withoutTrailingSlashes(*facts.home) + "/.config";
    else
        return {};
    const std::string beside = ChangeFileExt(facts.exePath, ".ini");
    const std::string name = beside.substr(beside.rfind('/') + 1);
    return base + "/" + std::string(kUserFolder) + "/" + name;
#endif
}

IniLocation ChooseIniLocation(const IniPlacementFacts& facts) {
    if (facts.exePath.empty())
        return {};
    const std::string beside = ChangeFileExt(facts.exePath, ".ini");
    if (!facts.userStore)
        return {beside, beside};
    const std::string user = UserIniPath(facts);
    if (user.empty())
        return {beside, beside};
    return {facts.userFileExists ? user : beside, user};
}

TIniDatas::TIniDatas() : TIniDatas(ExecutablePath()) {}

TIniDatas::TIniDatas(std::string exePath) : exePath_(std::move(exePath)) {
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
    userStore_ = false;
}

std::string TIniDatas::GetIniFileName() {
    IniPlacementFacts facts;
    facts.exePath = exePath_;
#if defined(_WIN32)
    // Windows redirects writes under protected folders only for 32-bit
    // programs without a manifest; this one must choose for itself. Folders
    // are compared in the spelling the file system gives them.
    if (!exePath_.empty()) {
        ProgramFolderFacts folderFacts;
        folderFacts.folder = CanonicalFolder(WindowsFolderOf(exePath_));
        folderFacts.installFolder = CanonicalFolder(WindowsInstallFolder());
        folderFacts.writable = FolderWritable(WindowsFolderOf(exePath_));
        facts.userStore = UseUserStore(folderFacts);
        facts.appData = RoamingAppDataFolder();
        const std::string user = UserIniPath(facts);
        facts.userFileExists = !user.empty() && GetFileAttributesW(WideFromUtf8(user).c_str()) !=
                                                    INVALID_FILE_ATTRIBUTES;
    }
#else
    if (!exePath_.empty()) {
        facts.userStore = UseUserStore(ProgramFolderFactsOf(exePath_));
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
            facts.xdgConfigHome = xdg;
        if (const char* home = std::getenv("HOME"))
            facts.home = home;
        else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            facts.home = pw->pw_dir;
        const std::string user = UserIniPath(facts);
        struct stat st;
        facts.userFileExists = !user.empty() && stat(user.c_str(), &st) == 0;
    }
#endif
    location_ = ChooseIniLocation(facts);
    userStore_ = !exePath_.empty() && location_.writePath != ChangeFileExt(exePath_, ".ini");
    FileName = location_.writePath;
    return FileName;
}

// The file the choice is read from: FileName, except that a program keeping
// its settings in the per-user folder reads the file beside it until its own
// exists.
std::string TIniDatas::StoredIn() const {
    if (FileName == location_.writePath && !location_.readPath.empty() &&
        location_.readPath != FileName && !Exists(FileName))
        return location_.readPath;
    return FileName;
}

bool TIniDatas::ReadStored() const {
    return IniStrToIntDef(ReadIniString(StoredIn(), kSection, kKey), 1) != 0;
}

int TIniDatas::Load() {
    bChinese = ReadStored();
    return 0;
}

int TIniDatas::Save() {
    // Read again just before writing: another copy may have saved a choice
    // since this one started.
    const bool chinese = chosen_ ? bChinese : ReadStored();
    if (userStore_ && FileName == location_.writePath) {
#if defined(_WIN32)
        CreateFolders(WindowsFolderOf(FileName));
#else
        MakeParentFolders(FileName);
#endif
    }
    WriteIniString(FileName, kSection, kKey, chinese ? "1" : "0");
    return 0;
}

void TIniDatas::SetSaveFailureReporter(SaveFailureReporter reporter) {
    g_reporter.store(reporter ? reporter : &WriteToStderr);
}
