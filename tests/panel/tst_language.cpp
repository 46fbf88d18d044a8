// The Set menu's language choice over the settings that keep it: what the
// menu checks, and what the file holds after the program ends.

#include "panel/language.h"
#include "panel/mainform.h"
#include "settings/Uinidatas.h"

#include <doctest/doctest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder of its own for the program's path, removed afterwards.
struct ProgramFolder {
    fs::path dir;
    ProgramFolder() {
        const fs::path base = fs::temp_directory_path();
        for (int n = 0; dir.empty(); ++n) {
            const fs::path candidate = base / ("belvano-language-" + std::to_string(n));
            if (fs::create_directory(candidate))
                dir = candidate;
        }
    }
    ~ProgramFolder() {
        std::error_code error;
        fs::remove_all(dir, error);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    [[nodiscard]] std::string Program() const { return (dir / "belvano").string(); }
    [[nodiscard]] std::string Ini() const {
        std::ifstream in(dir / "belvano.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteIni(const std::string& text) const {
        std::ofstream(dir / "belvano.ini", std::ios::binary) << text;
    }
};

} // namespace

TEST_CASE("The Set menu's choice is what the settings hold, and the exit saves it") {
    struct Row {
        const char* name;
        const char* before;    // the file at start
        int choice;            // 1 Chinese, 0 English, -1 none
        const char* meanwhile; // what another copy writes before this one ends; null: nothing
        bool checkedChinese;   // the menu's check mark after the choice
        const char* after;     // the value the file holds at the end
    };
    // clang-format off
    const Row rows[] = {
        {"no file, no choice",            "",                           -1, nullptr,                      true,  "1"},
        {"English stored, no choice",     "[Setting]\nbChinese=0\n",    -1, nullptr,                      false, "0"},
        {"English chosen",                "",                            0, nullptr,                      false, "0"},
        {"Chinese chosen over English",   "[Setting]\nbChinese=0\n",     1, nullptr,                      true,  "1"},
        {"the language in force, chosen", "",                            1, "[Setting]\nbChinese=0\n",    true,  "1"},
        {"untouched run keeps the other's", "",                         -1, "[Setting]\nbChinese=0\n",    true,  "0"},
    };
    // clang-format on
    for (const Row& row : rows) {
        const std::string name = row.name;
        CAPTURE(name);
        ProgramFolder folder;
        if (*row.before)
            folder.WriteIni(row.before);
        {
            TIniDatas datas(folder.Program());
            LanguageChoice language(datas);
            if (row.choice == 1)
                language.ChooseChinese();
            else if (row.choice == 0)
                language.ChooseEnglish();
            CHECK(language.Chinese() == row.checkedChinese);
            CHECK(datas.bChinese == row.checkedChinese);
            if (row.meanwhile)
                folder.WriteIni(row.meanwhile);
        }
        const std::string ini = folder.Ini();
        CHECK(ini.find(std::string("bChinese=") + row.after) != std::string::npos);
        // The next start reads what was saved.
        TIniDatas next(folder.Program());
        CHECK(LanguageChoice(next).Chinese() == (std::string(row.after) == "1"));
    }
}

namespace {

// A window of no front-end: the settings member after the base, as both have it.
struct Window : MainFormCommands {
    explicit Window(const std::string& program)
        : MainFormCommands(program, settings), settings(program) {}
    TIniDatas settings;
};

} // namespace

TEST_CASE("A window's Set menu and help file name come from its program's path") {
    ProgramFolder folder;
    {
        Window window(folder.Program());
        window.FormShow();
        CHECK(window.ChineseChecked());
        window.MnuEnglishClick();
        CHECK_FALSE(window.ChineseChecked());
        CHECK_FALSE(window.settings.bChinese);
        window.MnuChineseClick();
        window.MnuEnglishClick();
        CHECK(window.HelpFileName() == (folder.dir / "belvano.chm").string());
    }
    CHECK(folder.Ini().find("bChinese=0") != std::string::npos);
}
