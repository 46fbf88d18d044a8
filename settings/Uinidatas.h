#pragma once
// The program's one setting, the interface language, and the file it lives in.

#include <optional>
#include <string>
#include <string_view>

// The number a stored value stands for, or def when it is none: leading
// spaces skipped, then either "$", "x", "X", "0x" or "0X" with one or more hex
// digits (at most FFFFFFFF, taken as a 32-bit pattern), or an optional sign
// with decimal digits in the int32 range, and nothing after.
int IniStrToIntDef(std::string_view text, int def);

// Where the settings are read from and written to.
struct IniLocation {
    std::string readPath;
    std::string writePath;
};

// What the program finds out about its surroundings to place the settings.
struct IniPlacementFacts {
    std::string exePath;
    bool userStore = false;                   // as UseUserStore decides
    std::optional<std::string> xdgConfigHome; // unset when absent
    std::optional<std::string> home;
    std::optional<std::string> appData; // Windows: the roaming %APPDATA%
    bool userFileExists = false;        // the file in the per-user folder
};

// The per-user settings file for an executable, or empty when there is no
// configuration folder to put it in: $XDG_CONFIG_HOME/belvano/<name>.ini, else
// $HOME/.config/belvano/<name>.ini; on Windows %APPDATA%\belvano\<name>.ini.
std::string UserIniPath(const IniPlacementFacts& facts);

// Beside the executable unless the settings belong in the user's store (see
// UseUserStore). There the program writes to the per-user file and reads it
// once it exists, until then the file beside the executable, so an
// administrator's file still gives the first default.
IniLocation ChooseIniLocation(const IniPlacementFacts& facts);

class TIniDatas {
public:
    using SaveFailureReporter = void (*)(const std::string& message);

    TIniDatas();
    // For tests: behave as if the executable were at exePath.
    explicit TIniDatas(std::string exePath);
    // Saves; a failure goes to the save failure reporter, never out.
    ~TIniDatas();

    TIniDatas(const TIniDatas&) = delete;
    TIniDatas& operator=(const TIniDatas&) = delete;

    void SetDefaults();
    std::string GetIniFileName();
    int Load();
    // Writes bChinese when a language was chosen in this run (MarkChosen);
    // otherwise writes what the file holds at that moment (1 when the key is
    // absent or unreadable), so that an untouched run never undoes a choice
    // another copy of the program saved meanwhile. Throws AppError("Unable to
    // write to <FileName>") when the file cannot be written.
    int Save();

    // The user chose a language item in this run, even the one in force:
    // Save keeps bChinese.
    void MarkChosen() { chosen_ = true; }
    [[nodiscard]] bool Chosen() const { return chosen_; }

    // Receives the message of a save that failed in the destructor, when
    // nothing else can report it. nullptr restores the default, which writes
    // the message to stderr.
    static void SetSaveFailureReporter(SaveFailureReporter reporter);

    std::string FileName;
    bool bChinese = true;

private:
    std::string exePath_;
    IniLocation location_;   // as placed by GetIniFileName
    bool userStore_ = false; // FileName is in the per-user folder
    bool chosen_ = false;

    [[nodiscard]] std::string StoredIn() const;
    [[nodiscard]] bool ReadStored() const;
};
