#pragma once
// The program's one setting, the interface language, and the file it lives in.

#include "settings/location.h"

#include <optional>
#include <string>
#include <string_view>

// The number a stored value stands for, or def when it is none: leading
// spaces skipped, then either "$", "x", "X", "0x" or "0X" with one or more hex
// digits (at most FFFFFFFF, taken as a 32-bit pattern), or an optional sign
// with decimal digits in the int32 range, and nothing after.
int IniStrToIntDef(std::string_view text, int def);

class TIniDatas {
public:
    using SaveFailureReporter = void (*)(const std::string& message);

    TIniDatas();
    // For tests: behave as if the executable were at exePath.
    explicit TIniDatas(std::string exePath);
    // For tests: place the file from these facts instead of the system's.
    explicit TIniDatas(const IniPlacementFacts& facts);
    // Names no file and reads nothing until Read, and saves nothing before
    // it: the window shows first. For tests, exePath as above.
    struct ReadLater {};
    explicit TIniDatas(ReadLater);
    TIniDatas(ReadLater, std::string exePath);
    // Saves; a failure goes to the save failure reporter, never out.
    ~TIniDatas();

    TIniDatas(const TIniDatas&) = delete;
    TIniDatas& operator=(const TIniDatas&) = delete;

    void SetDefaults();
    // Names the file and reads it, as the other constructors do.
    void Read();
    std::string GetIniFileName();
    int Load();
    // Writes bChinese when a language was chosen in this run (MarkChosen);
    // otherwise writes what the file holds at that moment (1 when the key is
    // absent or unreadable), so that an untouched run never undoes a choice
    // another copy of the program saved meanwhile. Writes nothing, silently,
    // when the file would not change, when there is no store to write to (an
    // installed program without a per-user folder: the choice lasts for the
    // session), when the file is the program itself, and in an untouched run
    // when the file is in an encoding the program does not edit or when its
    // per-user file, not there yet, cannot be made (nothing chosen is lost).
    // Throws AppError("Unable to write to <FileName>") when the file cannot
    // be written.
    int Save();

    // The user chose a language item in this run, even the one in force:
    // Save keeps bChinese.
    void MarkChosen() { chosen_ = true; }

    // Receives the message of a save that failed in the destructor, when
    // nothing else can report it. nullptr restores the default, which writes
    // the message to stderr.
    static void SetSaveFailureReporter(SaveFailureReporter reporter);

    std::string FileName;
    bool bChinese = true;

private:
    std::string exePath_;
    std::optional<IniPlacementFacts> facts_; // given instead of the system's
    IniLocation location_;                   // as placed by GetIniFileName
    bool chosen_ = false;

    [[nodiscard]] std::string StoredIn() const;
    [[nodiscard]] bool IsProgram(const std::string& path) const;
    [[nodiscard]] bool ReadStored() const;
};
