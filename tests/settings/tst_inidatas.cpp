// TIniDatas: the stored language, where its file lives, and what happens when
// the file is hostile or cannot be written.

#include "base/errors.h"
#include "settings/Uinidatas.h"
#include "settings/exepath.h"
#include "settings/inifile.h"
#include "settings/location.h"
#include "tests/settings/settings_testutil.h"

#include <doctest/doctest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include "settings/placementfacts.h"
#include "settings/utf16.h"

#include <windows.h>
#else
#include "settings/placementfacts.h"

#include <pwd.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace settings_test;

namespace {

std::vector<std::string> g_reported;

void CollectReport(const std::string& message) {
    g_reported.push_back(message);
}

// Collects what the destructor reports for the length of a test.
struct ReportCollector {
    ReportCollector() {
        g_reported.clear();
        TIniDatas::SetSaveFailureReporter(&CollectReport);
    }
    ~ReportCollector() { TIniDatas::SetSaveFailureReporter(nullptr); }
    ReportCollector(const ReportCollector&) = delete;
    ReportCollector& operator=(const ReportCollector&) = delete;
};

std::string Stored(const std::string& value) {
    return "[Setting]\nbChinese=" + value + "\n";
}

// A file the program created, in the platform's line ending.
std::string Created(const std::string& value) {
#if defined(_WIN32)
    return "[Setting]\r\nbChinese=" + value + "\r\n";
#else
    return Stored(value);
#endif
}

void SetEnv(const char* name, const std::string& value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

void UnsetEnv(const char* name) {
#if defined(_WIN32)
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

// XDG_CONFIG_HOME set for the life of a test, then as it was.
class ScopedConfigHome {
public:
    explicit ScopedConfigHome(const std::string& value) {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            saved_ = old;
        SetEnv("XDG_CONFIG_HOME", value);
    }
    ~ScopedConfigHome() {
        if (saved_)
            SetEnv("XDG_CONFIG_HOME", *saved_);
        else
            UnsetEnv("XDG_CONFIG_HOME");
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

private:
    std::optional<std::string> saved_;
};

// A test that ends up in the user's store never touches the real one, nor
// leaves its own named for the tests after it.
struct UserStoreFixture {
    TempDir config;
    ScopedConfigHome home{config.path()};
};

} // namespace

TEST_CASE("IniStrToIntDef reads the integer forms of the profile reader") {
    const int def = 12345; // tells "invalid" from any value in the table
    struct Row {
        std::string text;
        int expected;
    };
    // clang-format off
    const Row rows[] = {
        {"0", 0}, {"00", 0}, {"$0", 0}, {"x0", 0}, {"X0", 0}, {"0x0", 0}, {"0X0", 0},
        {"0x10", 16},
        {"$aBc", 0xABC},
        {"0xFFFFFFFF", -1},              // a bit pattern
        {"0x80000000", INT_MIN},
        {"0x0000000001", 1},             // leading hex zeros
        {"0x100000000", def},            // hex too big
        {"$FFFFFFFFFFFFFFFFFFFF", def},  // hex huge
        {"2", 2},
        {"-1", -1},
        {"+5", 5},
        {"   7", 7},                     // leading spaces
        {"\t7", def},                    // leading tab
        {"7 ", def},                     // trailing space
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", def},
        {"-2147483649", def},
        {"00000000000000000000000042", 42},
        {"99999999999999999999999", def},
        {"abc", def},
        {"", def},
        {"   ", def},
        {"-0x1", def},                   // sign before hex
        {"+$1", def},
        {"0x", def},
        {"$", def},
        {"-", def},
        {"0x1g", def},
        {"1e3", def},
        {"- 1", def},
        {Bytes("0\0"), def},             // trailing NUL
    };
    // clang-format on
    for (const Row& row : rows) {
        CAPTURE(row.text);
        CHECK(IniStrToIntDef(row.text, def) == row.expected);
    }
}

TEST_CASE_FIXTURE(UserStoreFixture, "Load reads the language from the file beside the program") {
    struct Row {
        std::string name;
        std::optional<std::string> content; // none: no file
        bool chinese;
    };
    std::vector<Row> rows;
    for (const char* english : {"0", "0x0", "$0", "x0", "00", "-0", " 0 ", "\"0\"", "' 0'"})
        rows.push_back({english, Stored(english), false});
    for (const char* chinese :
         {"1", "2", "-1", "0x10", "0xFFFFFFFF", "abc", "", "-0x1", "0x", "2147483648", "0 0"})
        rows.push_back({chinese, Stored(chinese), true});
    // clang-format off
    rows.push_back({"no file",             std::nullopt, true});
    rows.push_back({"empty file",          "", true});
    rows.push_back({"case and blanks",     " [ SETTING ]\r\n\tBCHINESE = 0\r\n", false});
    rows.push_back({"first of duplicates", "[Setting]\nbChinese=0\nbChinese=1\n", false});
    rows.push_back({"other section",       "[Other]\nbChinese=0\n", true});
    // Cut to 2047 zeros, the value is 0; read whole it would overflow.
    rows.push_back({"value cut to 2047 bytes", Stored(std::string(2047, '0') + "1"), false});
    // clang-format on
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        TempDir dir;
        if (row.content)
            REQUIRE(WriteBytes(dir / "belvano.ini", *row.content));
        TIniDatas datas(dir / "belvano");
        CHECK(datas.bChinese == row.chinese);
    }
}

// First run creates the file, a choice survives a restart, other content
// survives a save, and a renamed program has a file of its own.
TEST_CASE_FIXTURE(UserStoreFixture, "A settings file's life") {
    TempDir dir;
    const std::string exe = dir / "belvano";
    const std::string ini = dir / "belvano.ini";
    {
        TIniDatas datas(exe);
        CHECK(Fs(datas.FileName) == Fs(ini));
        CHECK(datas.bChinese);
        CHECK(!Exists(ini)); // nothing is written while running
    }
    CHECK(ReadBytes(ini) == Created("1"));
    {
        TIniDatas datas(exe);
        datas.bChinese = false;
        datas.MarkChosen();
    }
    CHECK(ReadBytes(ini) == Created("0"));
    {
        TIniDatas datas(exe);
        CHECK(!datas.bChinese);
        datas.SetDefaults();
        CHECK(datas.bChinese);
        CHECK(datas.FileName.empty());
        CHECK(Fs(datas.GetIniFileName()) == Fs(ini));
        CHECK(Fs(datas.FileName) == Fs(ini));
        REQUIRE(WriteBytes(ini, "; kept\r\n[Setting]\r\nbChinese=0\r\n[More]\r\nk=v"));
        datas.Load(); // reads the file again: English after the defaults
        CHECK(!datas.bChinese);
        datas.bChinese = true;
        datas.MarkChosen();
        datas.Save();
        CHECK(ReadBytes(ini) == "; kept\r\n[Setting]\r\nbChinese=1\r\n[More]\r\nk=v");
    }
    {
        TIniDatas renamed(dir / "wavecalc.bin");
        CHECK(Fs(renamed.FileName) == Fs(dir / "wavecalc.ini"));
        CHECK(renamed.bChinese);
        renamed.bChinese = false;
        renamed.MarkChosen();
    }
    CHECK(ReadBytes(dir / "wavecalc.ini") == Created("0"));
    CHECK(ReadBytes(ini) == "; kept\r\n[Setting]\r\nbChinese=1\r\n[More]\r\nk=v");
}

// The window's settings, read once it shows: until then no file is named,
// read or written, even by an exit; after, they are as if read at once.
TEST_CASE_FIXTURE(UserStoreFixture, "Settings read later") {
    TempDir dir;
    const std::string exe = dir / "belvano";
    const std::string ini = dir / "belvano.ini";
    const std::string kept = "; kept\n[Setting]\nbChinese=0\n";
    REQUIRE(WriteBytes(ini, kept));
    {
        TIniDatas datas(TIniDatas::ReadLater{}, exe);
        CHECK(datas.bChinese);
        CHECK(datas.FileName.empty());
        datas.bChinese = false;
        datas.MarkChosen();
        REQUIRE(WriteBytes(ini, "[Other]\nk=v\n"));
    }
    CHECK(ReadBytes(ini) == "[Other]\nk=v\n");
    REQUIRE(WriteBytes(ini, kept));
    {
        TIniDatas datas(TIniDatas::ReadLater{}, exe);
        datas.Read();
        CHECK(!datas.bChinese);
        CHECK(Fs(datas.FileName) == Fs(ini));
        datas.bChinese = true;
        datas.MarkChosen();
    }
    CHECK(FindIniValue(ReadBytes(ini), "Setting", "bChinese") == "1");
}

// Two copies of the program on one settings file, each choosing a language
// or not: whichever exits last, a choice made in either survives unless the
// other made one too and exited after it.
TEST_CASE_FIXTURE(UserStoreFixture, "Two copies of the program on one file") {
    struct Row {
        const char* name;
        std::optional<std::string> before; // none: no file
        int firstChoice;                   // -1: none, 0: English, 1: Chinese
        int secondChoice;
        bool firstExitsFirst;
        std::string after; // the value
    };
    // clang-format off
    const Row rows[] = {
        {"English chosen, other untouched, chooser first",          std::nullopt, 0,  -1, true,  "0"},
        {"English chosen, other untouched, chooser last",           std::nullopt, 0,  -1, false, "0"},
        {"Chinese over English, other untouched, chooser first",    Stored("0"),  1,  -1, true,  "1"},
        {"Chinese over English, other untouched, chooser last",     Stored("0"),  1,  -1, false, "1"},
        {"choice in force again, other chose English, first first", Stored("1"),  1,  0,  true,  "0"},
        {"choice in force again, other chose English, first last",  Stored("1"),  1,  0,  false, "1"},
        {"both untouched keep English",                             Stored("0"),  -1, -1, true,  "0"},
        {"both untouched, value unreadable",                        Stored(" junk "), -1, -1, false, "1"},
    };
    // clang-format on
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        TempDir dir;
        const std::string ini = dir / "belvano.ini";
        if (row.before)
            REQUIRE(WriteBytes(ini, *row.before));
        const std::string exe = dir / "belvano";
        std::optional<TIniDatas> first(std::in_place, exe);
        std::optional<TIniDatas> second(std::in_place, exe);
        for (const auto& [datas, choice] :
             {std::pair{&first, row.firstChoice}, {&second, row.secondChoice}}) {
            if (choice >= 0) {
                (*datas)->bChinese = choice == 1;
                (*datas)->MarkChosen();
            }
        }
        (row.firstExitsFirst ? first : second).reset();
        (row.firstExitsFirst ? second : first).reset();
        CHECK(FindIniValue(ReadBytes(ini), "Setting", "bChinese") == row.after);
    }
    // Untouched runs on a file without the key add it and keep the rest.
    TempDir dir;
    REQUIRE(WriteBytes(dir / "belvano.ini", "[Other]\nk=v\n"));
    { TIniDatas untouched(dir / "belvano"); }
    CHECK(ReadBytes(dir / "belvano.ini") == "[Other]\nk=v\n" + Created("1"));
    REQUIRE(WriteBytes(dir / "belvano.ini", Stored(" junk ")));
    { TIniDatas untouched(dir / "belvano"); }
    CHECK(ReadBytes(dir / "belvano.ini") == Stored(" 1 "));
}

TEST_CASE_FIXTURE(UserStoreFixture, "The default constructor names the file after the program") {
    std::string written;
    bool existed = false;
    {
        TIniDatas datas;
        written = datas.FileName;
        existed = Exists(written);
        // Beside the test program, or in the per-user folder when the build
        // folder is not writable: named after the program either way.
        const std::string beside = ChangeFileExt(ExecutablePath(), ".ini");
        CHECK(Utf8(Fs(written).filename()) == Utf8(Fs(beside).filename()));
        CHECK((written == beside || Fs(written).parent_path().filename() == "belvano"));
    }
    CHECK(Exists(written));
    if (!existed)
        fs::remove(Fs(written));
}

TEST_CASE_FIXTURE(UserStoreFixture, "A failed save at exit goes to the reporter, never out") {
    struct Row {
        const char* name;
        std::string program; // inside the test's folder
        std::string settings;
    };
    // clang-format off
    std::vector<Row> rows = {
        {"folder in the way",  "belvano",               "belvano.ini"},
#if !defined(_WIN32)
        // No file has such a name; the message must still name it whole.
        {"NUL in the name",    Bytes("bel\0vano"),      Bytes("bel\0vano.ini")},
#endif
    };
    // clang-format on
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        ReportCollector reports;
        TempDir dir;
        REQUIRE(fs::create_directory(Fs(dir / "belvano.ini"))); // a folder in the way
        const std::string exe = dir / row.program;
        const std::string expected = "Unable to write to " + (dir / row.settings);
        {
            TIniDatas datas(exe);
            CHECK(datas.bChinese);
            datas.bChinese = false;
            datas.MarkChosen();
            CHECK(ErrorOf([&] { datas.Save(); }) == expected);
            CHECK(g_reported.empty());
        } // the destructor must not throw; its failure goes to the reporter
        CHECK(g_reported == std::vector<std::string>{expected});
        CHECK(Entries(dir.path()) == Names({"belvano.ini"}));
        CHECK(fs::is_directory(Fs(dir / "belvano.ini")));

#if !defined(_WIN32)
        // Without a reporter of its own the program gets the message on stderr.
        TIniDatas::SetSaveFailureReporter(nullptr);
        const std::string captured = dir.path() + ".stderr";
        std::FILE* file = std::fopen(captured.c_str(), "w+");
        REQUIRE(file);
        std::fflush(stderr);
        const int savedStderr = dup(STDERR_FILENO);
        REQUIRE(savedStderr >= 0);
        dup2(fileno(file), STDERR_FILENO);
        {
            TIniDatas datas(exe);
            datas.MarkChosen();
        }
        std::fflush(stderr);
        dup2(savedStderr, STDERR_FILENO);
        close(savedStderr);
        std::fclose(file);
        CHECK(ReadBytes(captured) == expected + "\n");
        std::remove(captured.c_str());
#endif
    }
}

// Whatever sits at the settings path, reading ends quickly with a sane answer
// and the save at exit neither hangs nor escapes.
TEST_CASE_FIXTURE(UserStoreFixture, "Hostile settings files") {
    enum Kind { Random, Nuls, TenMB, LongLine, LongZeros, DevZero, Link, Loop, Folder, Fifo };
    struct Row {
        const char* name;
        Kind kind;
        bool chinese;
        bool refused; // the save at exit fails and is reported
    };
    // clang-format off
    const Row rows[] = {
        {"random bytes",                 Random,    true,  false},
        {"NUL bytes",                    Nuls,      true,  false},
        {"10 MB, setting at the end",    TenMB,     false, false},
        {"100 KB line",                  LongLine,  true,  false},
        {"100 KB value of zeros",        LongZeros, false, false},
        {"folder",                       Folder,    true,  true},
#if !defined(_WIN32)
        {"symlink to /dev/zero",         DevZero,   true,  true},
        {"symlink to a file",            Link,      false, false},
        {"symlink loop",                 Loop,      true,  true},
        {"fifo without writer",          Fifo,      true,  true},
#endif
    };
    // clang-format on
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        ReportCollector reports;
        TempDir dir;
        const std::string ini = dir / "belvano.ini";
        switch (row.kind) {
        case Random: {
            std::string bytes(1 << 20, '\0');
            std::mt19937 random(7);
            for (char& c : bytes)
                c = static_cast<char>(random() & 0xFF);
            REQUIRE(WriteBytes(ini, bytes));
            break;
        }
        case Nuls:
            REQUIRE(
                WriteBytes(ini, std::string(100000, '\0') + Bytes("[Setting]\0\nbChinese\0=0\n")));
            break;
        case TenMB: {
            std::string bytes;
            bytes.reserve(10 << 20);
            while (bytes.size() < (10 << 20))
                bytes += "[Other] junk\nbChinese\n;;;;;;;;;;\n\n x = [y] \r\n";
            REQUIRE(WriteBytes(ini, bytes + "[Setting]\nbChinese=0\n"));
            break;
        }
        case LongLine:
            REQUIRE(WriteBytes(ini, "[Setting]\n" + std::string(100000, 'b') + "=0\nbChinese=x\n"));
            break;
        case LongZeros:
            REQUIRE(WriteBytes(ini, Stored(std::string(100000, '0') + "1")));
            break;
        case Folder:
            REQUIRE(fs::create_directory(Fs(ini)));
            break;
#if !defined(_WIN32)
        case DevZero:
            REQUIRE(symlink("/dev/zero", ini.c_str()) == 0);
            break;
        case Link:
            REQUIRE(WriteBytes(dir / "target", Stored("0")));
            REQUIRE(symlink("target", ini.c_str()) == 0);
            break;
        case Loop:
            REQUIRE(symlink("belvano.ini", ini.c_str()) == 0);
            break;
        case Fifo:
            REQUIRE(mkfifo(ini.c_str(), 0600) == 0);
            break;
#endif
        default:
            break;
        }

        const auto start = std::chrono::steady_clock::now();
        {
            TIniDatas datas(dir / "belvano");
            CHECK(datas.bChinese == row.chinese);
            // A choice other than the one read must be saved.
            datas.bChinese = !row.chinese;
            datas.MarkChosen();
        }
        // Linear work on these sizes takes milliseconds; a quadratic scan of
        // the 10 MB file or the long line would not finish in time.
        const auto elapsed = std::chrono::steady_clock::now() - start;
        CHECK(elapsed < std::chrono::seconds(10));
        CHECK(g_reported.size() == (row.refused ? 1u : 0u));
    }
}

#if !defined(_WIN32)

TEST_CASE("The settings go beside the program or into the user's store") {
    struct Row {
        const char* name;
        const char* exe;
        bool userStore;
        const char* xdg; // nullptr: unset
        const char* home;
        bool userFileExists;
        const char* read;
        const char* write; // "": nowhere, the choice lasts for the session
        IniPlace place;
    };
    const char* exe = "/opt/tools/belvano";
    const char* beside = "/opt/tools/belvano.ini";
    constexpr IniPlace Beside = IniPlace::BesideProgram;
    constexpr IniPlace Store = IniPlace::UserStore;
    constexpr IniPlace Session = IniPlace::SessionOnly;
    // clang-format off
    const Row rows[] = {
        {"beside the program",              exe,  false, "/cfg",   "/home/u",  true,  beside, beside, Beside},
        {"installed, first run",            exe,  true,  "/cfg",   "/home/u",  false, beside, "/cfg/belvano/belvano.ini", Store},
        {"installed, per-user file exists", exe,  true,  "/cfg",   "/home/u",  true,  "/cfg/belvano/belvano.ini", "/cfg/belvano/belvano.ini", Store},
        {"XDG unset",                       exe,  true,  nullptr,  "/home/u",  true,  "/home/u/.config/belvano/belvano.ini", "/home/u/.config/belvano/belvano.ini", Store},
        {"XDG empty",                       exe,  true,  "",       "/home/u",  false, beside, "/home/u/.config/belvano/belvano.ini", Store},
        {"XDG relative is ignored",         exe,  true,  "cfg",    "/home/u/", false, beside, "/home/u/.config/belvano/belvano.ini", Store},
        {"trailing slashes",                exe,  true,  "/cfg//", nullptr,    false, beside, "/cfg/belvano/belvano.ini", Store},
        {"no store: nothing is written",    exe,  true,  nullptr,  nullptr,    false, beside, "", Session},
        {"no store: HOME empty",            exe,  true,  nullptr,  "",         false, beside, "", Session},
        {"no store: HOME relative",         exe,  true,  "x",      "home",     false, beside, "", Session},
        {"renamed program",                 "/usr/bin/wave.calc", true, nullptr, "/home/u", false, "/usr/bin/wave.ini", "/home/u/.config/belvano/wave.ini", Store},
        {"executable unknown",              "",   true,  "/cfg",   "/home/u",  false, "", "", Session},
    };
    // clang-format on
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        IniPlacementFacts facts;
        facts.exePath = row.exe;
        facts.userStore = row.userStore;
        if (row.xdg)
            facts.xdgConfigHome = row.xdg;
        if (row.home)
            facts.home = row.home;
        facts.userFileExists = row.userFileExists;
        const IniLocation location = ChooseIniLocation(facts);
        CHECK(location.readPath == row.read);
        CHECK(location.writePath == row.write);
        CHECK(location.place == row.place);
    }
}

// Unmounts a bind mount before its folders go.
class BindMount {
public:
    BindMount(const std::string& from, const std::string& to) : to_(to) {
        mounted_ = mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount() {
        if (mounted_)
            umount2(to_.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    [[nodiscard]] bool mounted() const { return mounted_; }

private:
    std::string to_;
    bool mounted_ = false;
};

// The install folder is known by its device and inode: every name of it
// counts, any other folder does not, however alike the names.
TEST_CASE("The install folder is the same folder under any name") {
    TempDir dir;
    const std::string install = dir / "usr/bin";
    REQUIRE(mkdir((dir / "usr").c_str(), 0755) == 0);
    for (const char* folder : {"usr/bin", "usr/bin2", "usr/bin/tools", "usr/Bin", "copy", "mnt"})
        REQUIRE(mkdir((dir / folder).c_str(), 0755) == 0);
    REQUIRE(symlink(install.c_str(), (dir / "linked").c_str()) == 0);
    REQUIRE(symlink("usr/bin", (dir / "relative").c_str()) == 0);
    const BindMount bound(install, dir / "mnt");
    if (!bound.mounted())
        MESSAGE("bind mounts need root: that name is left out");
    struct Row {
        std::string folder, installFolder;
        bool isInstallFolder;
    };
    const std::vector<Row> rows = {
        {install, install, true},
        {install + "/", install, true},
        {dir.path() + "//usr/./bin", install + "//", true},
        {dir / "linked", install, true},
        {dir / "relative", install, true},
        {install, dir / "linked", true},
        {dir / "mnt", install, bound.mounted()},
        {install, dir / "mnt", bound.mounted()},
        {dir / "usr/bin2", install, false},      // longer name
        {dir / "usr/bin/tools", install, false}, // below it
        {dir / "usr", install, false},           // above it
        {dir / "usr/Bin", install, false},       // case counts
        {dir / "copy", install, false},
        {install, "", false}, // install folder unknown
        {install, dir / "missing", false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.folder);
        CAPTURE(row.installFolder);
        const ProgramFolderFacts facts =
            ProgramFolderFactsOf(row.folder + "/belvano", row.installFolder);
        CHECK(facts.isInstallFolder == row.isInstallFolder);
        CHECK(facts.writable);
        CHECK(UseUserStore(facts) == row.isInstallFolder);
    }
}

// A program in a folder the user cannot write first takes the file beside
// it, then keeps its own in the per-user folder, made private to the user.
TEST_CASE("A program in a folder the user may not write keeps its own file") {
    if (!RunAsUnprivilegedUser())
        return;
    TempDir dir;
    const std::string app = dir / "app";
    REQUIRE(mkdir(app.c_str(), 0700) == 0);
    const std::string shipped = Stored("0");
    REQUIRE(WriteBytes(app + "/belvano.ini", shipped));
    REQUIRE(chmod(app.c_str(), 0555) == 0);
    const std::string config = dir / "config";
    const ScopedConfigHome configHome(config);
    const std::string user = config + "/belvano/belvano.ini";
    const std::string exe = app + "/belvano";

    { TIniDatas untouched(exe); }
    const std::string savedUntouched = ReadBytes(user); // the administrator's default
    {
        TIniDatas datas(exe);
        CHECK(datas.FileName == user);
        CHECK(!datas.bChinese);
        datas.bChinese = true;
        datas.MarkChosen();
    }
    const std::string saved = ReadBytes(user);
    const mode_t configMode = ModeOf(config);
    const mode_t folderMode = ModeOf(config + "/belvano");
    bool chineseAfterRestart = false;
    {
        TIniDatas datas(exe);
        chineseAfterRestart = datas.bChinese; // now from the per-user file
        datas.bChinese = false;
        datas.MarkChosen();
    }
    const std::string savedAgain = ReadBytes(user);
    REQUIRE(chmod(app.c_str(), 0755) == 0);

    CHECK(savedUntouched == Stored("0"));
    CHECK(saved == Stored("1"));
    CHECK(configMode == 0700);
    CHECK(folderMode == 0700);
    CHECK(chineseAfterRestart);
    CHECK(savedAgain == Stored("0"));
    CHECK(ReadBytes(app + "/belvano.ini") == shipped);
    CHECK(Entries(app) == Names({"belvano.ini"}));
}

// The program in the folder the build installs to, there or through a linked
// or bind-mounted folder, keeps its settings in the user's store even when it
// could write beside itself (as root can), and never creates a file in that
// folder; a copy in a folder of the user's own keeps them beside itself.
TEST_CASE("An installed program keeps its settings in the user's store") {
    const std::string installFolder = ConfiguredInstallFolder();
    REQUIRE(!installFolder.empty());
    TempDir dir;
    const std::string config = dir / "config";
    const ScopedConfigHome configHome(config);
    const std::string link = dir / "linked";
    REQUIRE(symlink(installFolder.c_str(), link.c_str()) == 0);
    const std::string mounted = dir / "mnt";
    REQUIRE(mkdir(mounted.c_str(), 0755) == 0);
    const BindMount bound(installFolder, mounted);
    const std::string user = config + "/belvano/belvano.ini";
    const std::string beside = installFolder + "/belvano.ini";
    const bool existed = Exists(beside);
    struct Row {
        std::string exe, expected;
    };
    std::vector<Row> rows = {{installFolder + "/belvano", user},
                             {link + "/belvano", user},
                             {dir / "belvano", dir / "belvano.ini"}};
    if (bound.mounted())
        rows.push_back({mounted + "/belvano", user});
    for (const Row& row : rows) {
        TIniDatas datas(row.exe);
        CHECK(datas.FileName == row.expected);
    }
    CHECK(Exists(beside) == existed);
    if (!existed)
        std::remove(beside.c_str()); // should the rule fail, leave the system as found
    CHECK(ReadBytes(user) == Stored("1"));
}

// With no store of the user's own (no home, or one that cannot be made), an
// installed program keeps a choice for the session, still reads the
// administrator's file beside it, and writes nothing anywhere; a choice it
// cannot keep in a store that cannot be made is reported.
TEST_CASE("An installed program without a store of the user's own") {
    const std::string installFolder = ConfiguredInstallFolder();
    REQUIRE(!installFolder.empty());
    struct Row {
        const char* name;
        const char* xdg; // inside the test's folder; nullptr: unset
        const char* home;
        int choice; // -1: none
        bool reported;
    };
    // clang-format off
    const Row rows[] = {
        {"no home, a choice",                nullptr,      nullptr, 1,  false},
        {"no home, untouched",               nullptr,      nullptr, -1, false},
        {"home empty, a choice",             nullptr,      "",      1,  false},
        {"store under a file, a choice",     "file/cfg",   nullptr, 1,  true},
        {"store under a file, untouched",    "file/cfg",   nullptr, -1, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        ReportCollector reports;
        TempDir dir;
        const std::string app = dir / "app";
        REQUIRE(mkdir(app.c_str(), 0755) == 0);
        REQUIRE(WriteBytes(app + "/belvano.ini", Stored("0")));
        REQUIRE(WriteBytes(dir / "file", "not a folder"));
        IniPlacementFacts facts;
        facts.exePath = app + "/belvano";
        facts.userStore = true;
        if (row.xdg)
            facts.xdgConfigHome = dir / row.xdg;
        if (row.home)
            facts.home = row.home;
        {
            TIniDatas datas(facts);
            CHECK(!datas.bChinese);
            if (row.choice >= 0) {
                datas.bChinese = row.choice == 1;
                datas.MarkChosen();
            }
        }
        if (row.reported)
            CHECK(g_reported == std::vector<std::string>{"Unable to write to " +
                                                         dir / "file/cfg/belvano/belvano.ini"});
        else
            CHECK(g_reported.empty());
        CHECK(ReadBytes(app + "/belvano.ini") == Stored("0"));
        CHECK(Entries(app) == Names({"belvano.ini"}));
        CHECK(Entries(dir.path()) == Names({"app", "file"}));
    }
    (void)installFolder;
}

// Root running with another user's home gives the folders and the file it
// creates there to that user, with the modes the user's own run would give.
TEST_CASE("Root saving into another user's store") {
    if (geteuid() != 0) {
        MESSAGE("giving files to another user needs root");
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    REQUIRE_MESSAGE(nobody, "no user 'nobody' on this system");
    ReportCollector reports;
    TempDir dir;
    REQUIRE(chmod(dir.path().c_str(), 0755) == 0);
    const std::string home = dir / "home";
    REQUIRE(mkdir(home.c_str(), 0755) == 0);
    REQUIRE(chown(home.c_str(), nobody->pw_uid, nobody->pw_gid) == 0);
    const std::string app = dir / "app";
    REQUIRE(mkdir(app.c_str(), 0755) == 0);
    IniPlacementFacts facts;
    facts.exePath = app + "/belvano";
    facts.userStore = true;
    facts.home = home;
    {
        TIniDatas datas(facts);
        datas.bChinese = false;
        datas.MarkChosen();
    }
    CHECK(g_reported.empty());
    const mode_t mask = umask(022);
    umask(mask);
    for (const std::string& made :
         {home + "/.config", home + "/.config/belvano", home + "/.config/belvano/belvano.ini"}) {
        CAPTURE(made);
        CHECK(OwnerOf(made) == nobody->pw_uid);
    }
    CHECK(ModeOf(home + "/.config") == 0700);
    CHECK(ModeOf(home + "/.config/belvano") == 0700);
    CHECK(ModeOf(home + "/.config/belvano/belvano.ini") == (0666 & ~mask));
    CHECK(ReadBytes(home + "/.config/belvano/belvano.ini") == Stored("0"));
}

// A user's choice that cannot be kept in their own store is reported, once,
// as any other failed save: a read-only settings folder, special files in the
// place of a folder, a link to a device. Root would pass the permission
// checks, so the case runs as an ordinary user.
TEST_CASE("A choice the user's store cannot keep is reported") {
    if (!RunAsUnprivilegedUser())
        return;
    enum Kind { ReadOnlyFolder, FifoFolder, SocketConfig, DevZero };
    struct Row {
        const char* name;
        Kind kind;
    };
    // clang-format off
    const Row rows[] = {
        {"settings folder read-only",   ReadOnlyFolder},
        {"settings folder a FIFO",      FifoFolder},
        {"configuration folder a socket", SocketConfig},
        {"settings file a link to /dev/zero", DevZero},
    };
    // clang-format on
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        ReportCollector reports;
        TempDir dir;
        const std::string config = dir / "cfg";
        const std::string store = config + "/belvano";
        const std::string ini = store + "/belvano.ini";
        if (row.kind == SocketConfig) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            REQUIRE(fd >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            REQUIRE(config.size() < sizeof address.sun_path);
            config.copy(address.sun_path, config.size());
            const bool bound =
                bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            close(fd);
            REQUIRE(bound);
        } else {
            REQUIRE(mkdir(config.c_str(), 0700) == 0);
        }
        if (row.kind == FifoFolder)
            REQUIRE(mkfifo(store.c_str(), 0600) == 0);
        if (row.kind == ReadOnlyFolder || row.kind == DevZero)
            REQUIRE(mkdir(store.c_str(), 0700) == 0);
        if (row.kind == ReadOnlyFolder) {
            REQUIRE(WriteBytes(ini, Stored("1")));
            REQUIRE(chmod(store.c_str(), 0555) == 0);
        }
        if (row.kind == DevZero)
            REQUIRE(symlink("/dev/zero", ini.c_str()) == 0);
        IniPlacementFacts facts;
        facts.exePath = dir / "app/belvano";
        facts.userStore = true;
        facts.xdgConfigHome = config;
        facts.userFileExists = row.kind == ReadOnlyFolder || row.kind == DevZero;
        {
            TIniDatas datas(facts);
            CHECK(datas.bChinese);
            datas.bChinese = false;
            datas.MarkChosen();
        }
        CHECK(g_reported == std::vector<std::string>{"Unable to write to " + ini});
        if (row.kind == ReadOnlyFolder) {
            CHECK(ReadBytes(ini) == Stored("1"));
            CHECK(Entries(store) == Names({"belvano.ini"}));
        }
    }
}

// A save that would write what the file holds writes nothing and says
// nothing: a file an administrator made read-only to fix the language, or
// a store that cannot be written when nothing was chosen.
TEST_CASE("A run that changes nothing says nothing") {
    struct Row {
        const char* name;
        mode_t mode;
        int choice; // -1: none
        bool reported;
    };
    // clang-format off
    const Row rows[] = {
        {"read-only, untouched",        0444, -1, false},
        {"read-only, same choice",      0444, 0,  false},
        {"read-only, another choice",   0444, 1,  true},
    };
    // clang-format on
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        ReportCollector reports;
        TempDir dir;
        const std::string ini = dir / "belvano.ini";
        REQUIRE(WriteBytes(ini, Stored("0")));
        REQUIRE(chmod(ini.c_str(), row.mode) == 0);
        {
            TIniDatas datas(dir / "belvano");
            CHECK(!datas.bChinese);
            if (row.choice >= 0) {
                datas.bChinese = row.choice == 1;
                datas.MarkChosen();
            }
        }
        CHECK(g_reported.size() == (row.reported ? 1u : 0u));
        CHECK(ReadBytes(ini) == Stored("0"));
        CHECK(ModeOf(ini) == row.mode);
    }
}

// The settings file is never the program itself: a copy of the program
// named belvano.ini, or a link to it, is neither read nor written.
TEST_CASE("The settings file is never the program") {
    struct Row {
        const char* name;
        bool link;
    };
    const Row rows[] = {{"program named belvano.ini", false}, {"link to the program", true}};
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        ReportCollector reports;
        TempDir dir;
        const std::string program = ReadBytes(SelfPath());
        const std::string exe = dir / "belvano.ini";
        if (row.link) {
            REQUIRE(WriteBytes(dir / "real", program));
            REQUIRE(symlink("real", exe.c_str()) == 0);
        } else {
            REQUIRE(WriteBytes(exe, program));
        }
        struct stat before {};
        REQUIRE(stat(exe.c_str(), &before) == 0);
        for (const bool chinese : {false, true}) {
            TIniDatas datas(exe);
            datas.bChinese = chinese;
            datas.MarkChosen();
        }
        CHECK(g_reported.empty());
        struct stat after {};
        REQUIRE(stat(exe.c_str(), &after) == 0);
        CHECK(after.st_ino == before.st_ino);
        CHECK(ReadBytes(exe) == program);
    }
}

#else

TEST_CASE("The settings go beside the program or into the user's store") {
    struct Row {
        const char* name;
        const char* exe;
        bool userStore;
        const char* appData; // nullptr: none
        bool userFileExists;
        const char* read;
        const char* write;
        IniPlace place;
    };
#define APPDATA "C:\\users\\u\\AppData\\Roaming"
#define PF "C:\\Program Files\\Belvano\\"
    constexpr IniPlace Beside = IniPlace::BesideProgram;
    constexpr IniPlace Store = IniPlace::UserStore;
    constexpr IniPlace Session = IniPlace::SessionOnly;
    // clang-format off
    const Row rows[] = {
        {"own folder",                   "D:\\工具\\belvano.exe", false, APPDATA, false, "D:\\工具\\belvano.ini", "D:\\工具\\belvano.ini", Beside},
        {"own folder, user file too",    "D:\\工具\\belvano.exe", false, APPDATA, true,  "D:\\工具\\belvano.ini", "D:\\工具\\belvano.ini", Beside},
        {"installed, no user file yet",  PF "belvano.exe",        true,  APPDATA, false, PF "belvano.ini", APPDATA "\\belvano\\belvano.ini", Store},
        {"installed, user file",         PF "belvano.exe",        true,  APPDATA, true,  APPDATA "\\belvano\\belvano.ini", APPDATA "\\belvano\\belvano.ini", Store},
        {"named after the program",      PF "波动.exe",           true,  APPDATA, true,  APPDATA "\\belvano\\波动.ini", APPDATA "\\belvano\\波动.ini", Store},
        {"trailing separator",           PF "belvano.exe",        true,  APPDATA "\\", false, PF "belvano.ini", APPDATA "\\belvano\\belvano.ini", Store},
        {"no store: nothing is written", PF "belvano.exe",        true,  nullptr, false, PF "belvano.ini", "", Session},
    };
    // clang-format on
#undef APPDATA
#undef PF
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        IniPlacementFacts facts;
        facts.exePath = row.exe;
        facts.userStore = row.userStore;
        if (row.appData)
            facts.appData = row.appData;
        facts.userFileExists = row.userFileExists;
        const IniLocation location = ChooseIniLocation(facts);
        CHECK(location.readPath == row.read);
        CHECK(location.writePath == row.write);
        CHECK(location.place == row.place);
    }
}

// A drive letter standing for a folder, as subst makes one; none when the
// system cannot make one that opens (Wine keeps no such drives).
class SubstDrive {
public:
    explicit SubstDrive(const std::string& folder) : target_(WideFromUtf8(folder)) {
        const DWORD used = GetLogicalDrives();
        for (wchar_t letter = L'Y'; letter >= L'M' && name_.empty(); --letter) {
            if (used & (1u << (letter - L'A')))
                continue;
            const std::wstring drive{letter, L':'};
            if (!DefineDosDeviceW(0, drive.c_str(), target_.c_str()))
                return;
            drive_ = drive;
            if (GetFileAttributesW((drive + L"\\").c_str()) != INVALID_FILE_ATTRIBUTES)
                name_ = Utf8FromWide(drive) + "\\";
            return;
        }
    }
    ~SubstDrive() {
        if (!drive_.empty())
            DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive_.c_str(),
                             target_.c_str());
    }
    SubstDrive(const SubstDrive&) = delete;
    SubstDrive& operator=(const SubstDrive&) = delete;
    [[nodiscard]] const std::string& name() const { return name_; } // "X:\", or empty

private:
    std::wstring target_;
    std::wstring drive_;
    std::string name_;
};

// The other names Windows or Wine give a folder: its short 8.3 name, and under
// Wine the Z: path of its Unix location.
std::vector<std::string> OtherNames(const std::string& folder) {
    std::vector<std::string> names;
    const std::wstring wide = WideFromUtf8(folder);
    wchar_t shortName[MAX_PATH];
    if (const DWORD n = GetShortPathNameW(wide.c_str(), shortName, MAX_PATH);
        n > 0 && n < MAX_PATH && Utf8FromWide(shortName) != folder)
        names.push_back(Utf8FromWide(shortName));
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName) {
        if (char* path = unixName(wide.c_str())) {
            std::string z = std::string("Z:") + path;
            HeapFree(GetProcessHeap(), 0, path);
            for (char& c : z)
                c = c == '/' ? '\\' : c;
            if (Exists(z))
                names.push_back(z);
        }
    }
    return names;
}

// The facts themselves, as the program finds them on this system.
TEST_CASE("The placement facts as Windows gives them") {
    TempDir dir;
    const std::string folder = dir / "可写";
    REQUIRE(fs::create_directory(Fs(folder)));
    CHECK(FolderWritable(folder));
    CHECK(Entries(folder).empty());
    CHECK(!FolderWritable(folder + "\\没有"));
    CHECK(!Exists(folder + "\\没有"));

    const std::string appData = RoamingAppDataFolder();
    CHECK(!appData.empty());
    CHECK(Exists(appData));
    CHECK(WindowsInstallFolder().ends_with("\\Belvano"));
}

// The install folder is known by volume and file index: every name and
// spelling of it counts, any other folder does not, however alike the names.
TEST_CASE("The install folder is the same folder under any name") {
    TempDir dir;
    const std::string install = dir / "Program Files";
    for (const char* name : {"Program Files", "Program Files\\Belvano", "Program Files2"})
        REQUIRE(fs::create_directory(Fs(dir / name)));
    std::string lower = install;
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    std::string slashes = install + "\\";
    for (char& c : slashes)
        c = c == '\\' ? '/' : c;
    struct Row {
        std::string folder, installFolder;
        bool isInstallFolder;
    };
    std::vector<Row> rows = {
        {install, install, true},
        {lower, install, true},
        {install, slashes, true},
        {install + "\\.\\x\\..", install, true},
        {dir / "Program Files2", install, false},         // longer name
        {dir / "Program Files\\Belvano", install, false}, // below it
        {dir.path(), install, false},                     // above it
        {install, "", false},                             // install folder unknown
        {install, dir / "missing", false},
    };
    const std::vector<std::string> names = OtherNames(install);
    for (const std::string& name : names) {
        rows.push_back({name, install, true});
        rows.push_back({install, name, true});
    }
    const SubstDrive subst(install);
    if (!subst.name().empty()) {
        rows.push_back({subst.name(), install, true});
        rows.push_back({subst.name() + "Belvano", install, false});
    }
    MESSAGE(names.size() << " other names of the folder, subst drive "
                         << (subst.name().empty() ? "none" : subst.name()));
    for (const Row& row : rows) {
        CAPTURE(row.folder);
        CAPTURE(row.installFolder);
        const ProgramFolderFacts facts =
            ProgramFolderFactsOf(row.folder + "\\belvano.exe", row.installFolder);
        CHECK(facts.isInstallFolder == row.isInstallFolder);
        CHECK(facts.writable);
        CHECK(UseUserStore(facts) == row.isInstallFolder);
    }
}

// The program in the install folder keeps its settings in the user's store,
// by whatever name it was started (Wine's Z: path, a short name, a subst
// drive) and however the folder is spelt, and even though it could write beside itself
// (the test runs with rights to Program Files); until that file exists, the
// one an administrator left beside the program gives the first default.
TEST_CASE("An installed program keeps its settings in the user's store") {
    const std::string install = WindowsInstallFolder();
    const std::string userFolder = RoamingAppDataFolder() + "\\belvano";
    const std::string user = userFolder + "\\belvano.ini";
    const std::string beside = install + "\\belvano.ini";
    const bool installExisted = Exists(install);
    REQUIRE_MESSAGE(!(Exists(user) || Exists(beside)),
                    "settings of a real installation are in the way");
    std::error_code error;
    fs::create_directories(Fs(install), error);
    REQUIRE(WriteBytes(beside, "[Setting]\r\nbChinese=0\r\n"));
    {
        TIniDatas datas(install + "\\belvano.exe");
        CHECK(datas.FileName == user);
        CHECK(!datas.bChinese); // from the administrator's file
        datas.bChinese = true;
        datas.MarkChosen();
    }
    CHECK(ReadBytes(user) == "[Setting]\r\nbChinese=1\r\n");
    CHECK(ReadBytes(beside) == "[Setting]\r\nbChinese=0\r\n");
    std::string spelt = install + "\\";
    for (char& c : spelt)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    std::vector<std::string> names = OtherNames(install);
    names.push_back(spelt);
    const SubstDrive subst(install);
    if (!subst.name().empty())
        names.push_back(subst.name());
    for (const std::string& name : names) {
        CAPTURE(name);
        TIniDatas datas(name + "\\belvano.exe");
        CHECK(datas.FileName == user);
        CHECK(datas.bChinese); // the user's file, once it exists
        datas.MarkChosen();
    }
    CHECK(Entries(install) == Names({"belvano.ini"}));

    // A copy in the user's own folder.
    TempDir own;
    {
        TIniDatas datas(own / "belvano.exe");
        CHECK(Fs(datas.FileName) == Fs(own / "belvano.ini"));
        datas.bChinese = false;
        datas.MarkChosen();
    }
    CHECK(ReadBytes(own / "belvano.ini") == "[Setting]\r\nbChinese=0\r\n");
    CHECK(ReadBytes(user) == "[Setting]\r\nbChinese=1\r\n");

    fs::remove_all(Fs(userFolder), error);
    if (installExisted)
        fs::remove(Fs(beside), error);
    else
        fs::remove_all(Fs(install), error);
}

#endif

// A file in an encoding the program does not edit (UTF-32, either order)
// holds no choice and is never written: a choice made is reported as not
// saved, an untouched run says nothing.
TEST_CASE_FIXTURE(UserStoreFixture, "A settings file in UTF-32") {
    struct Row {
        const char* name;
        std::string bytes;
        int choice; // -1: none
        bool reported;
    };
    const std::string le = Bytes("\xFF\xFE\0\0[\0\0\0");
    const std::string be = Bytes("\0\0\xFE\xFF\0\0\0[");
    // clang-format off
    const Row rows[] = {
        {"little-endian, untouched",  le, -1, false},
        {"little-endian, a choice",   le, 0,  true},
        {"big-endian, untouched",     be, -1, false},
        {"big-endian, a choice",      be, 1,  true},
    };
    // clang-format on
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        ReportCollector reports;
        TempDir dir;
        REQUIRE(WriteBytes(dir / "belvano.ini", row.bytes));
        {
            TIniDatas datas(dir / "belvano");
            CHECK(datas.bChinese);
            if (row.choice >= 0) {
                datas.bChinese = row.choice == 1;
                datas.MarkChosen();
            }
        }
        CHECK(g_reported.size() == (row.reported ? 1u : 0u));
        if (row.reported)
            CHECK(g_reported.front() == "Unable to write to " + (dir / "belvano.ini"));
        CHECK(ReadBytes(dir / "belvano.ini") == row.bytes);
    }
}
