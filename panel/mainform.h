#pragma once
// The main window's commands that no widget takes part in: the language at
// the first showing and from the Set menu, and the help file's name. Each
// front-end's TFrmMain takes these handlers from here and wires its own
// controls to them.

#include "settings/Uinidatas.h"

#include <string>
#include <utility>

class MainFormCommands {
public:
    MainFormCommands(const MainFormCommands&) = delete;
    MainFormCommands& operator=(const MainFormCommands&) = delete;

    // When the main window is first shown: applies the language the settings hold.
    void FormShow();
    // The Set menu's two items (see LanguageChoice).
    void MnuChineseClick();
    void MnuEnglishClick();
    // Whether the Set menu checks its Chinese item, else its English one.
    [[nodiscard]] bool ChineseChecked() const noexcept;
    // The help file beside the executable, worked out on every use.
    [[nodiscard]] std::string HelpFileName() const;

protected:
    // settings may be a member of the window not constructed yet: it is
    // used only once the window runs, never here.
    MainFormCommands(std::string exePath, TIniDatas& settings)
        : exePath_(std::move(exePath)), settings_(settings) {}
    ~MainFormCommands() = default;

    // The program's path, which names the settings and help files.
    [[nodiscard]] const std::string& ExePath() const noexcept { return exePath_; }

private:
    std::string exePath_;
    TIniDatas& settings_;
};
