// The settings layer's Windows behaviour, run under Wine: the executable's own
// path in a folder with a Chinese name, the atomic save with Windows' replace
// rules, and where an installed program keeps its settings. Plain C++ (there
// is no Qt for Windows here): each CHECK counts a failure and the program
// exits with the count.
//
// Run with "--child <file>", it writes its own path to <file> in UTF-8 and
// saves its settings with the language set to English, as the program does
// at exit.

#include "base/errors.h"
#include "settings/Uinidatas.h"
#include "settings/exepath.h"
#include "settings/inifile.h"
#include "settings/location.h"
#include "settings/winfiles.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

int g_checks = 0;
int g_failures = 0;
// Set at the start of a case or table row, and printed with each failure to tell which row of a
// loop failed.
const char* g_case = "";

// A failure is counted and printed but doesn't stop the case, so code after a CHECK still runs and
// has to return by itself where it can't go on.
void Check(bool ok, const char* what, const char* file, int line) {
    ++g_checks;
    if (!ok) {
        ++g_failures;
        std::printf("FAIL [%s] %s:%d: %s\n", g_case, file, line, what);
    }
}

// Counts as one check, and prints both values only on a mismatch.
template <typename A, typename B>
void CheckEqual(const A& actual, const B& expected, const char* what, const char* file, int line) {
    const bool ok = actual == expected;
    Check(ok, what, file, line);
    if (!ok) {
        // Bytes outside printable ASCII are shown as hex, so a CRLF reads \x0d\x0a and a wrong
        // line end or a damaged UTF-8 name is visible on any console.
        const auto show = [](const std::string& s) {
            std::string out;
            for (const unsigned char c : s) {
                char buf[8];
                if (c >= 0x20 && c < 0x7f)
                    out += static_cast<char>(c);
                else
                    std::snprintf(buf, sizeof buf, "\\x%02x", c), out += buf;
            }
            return out;
        };
        std::printf("    actual:   \"%s\"\n    expected: \"%s\"\n", show(actual).c_str(),
                    show(expected).c_str());
    }
}

#define CHECK(cond) Check((cond), #cond, __FILE__, __LINE__)
// Both sides become std::string first, so literals are compared by content and not by pointer.
#define CHECK_EQ(actual, expected)                                                                 \
    CheckEqual(std::string(actual), std::string(expected), #actual " == " #expected, __FILE__,     \
               __LINE__)

// Runs body and reports whether it threw AppError with exactly message.
bool ThrowsAppError(const std::function<void()>& body, const std::string& message) {
    try {
        body();
    } catch (const AppError& e) {
        // The message must match in full, since the tests also fix the path it names. Another
        // message or another exception type is printed and counts as a mismatch.
        if (e.Message() == message)
            return true;
        std::printf("    AppError with another message: %s\n", e.what());
        return false;
    } catch (...) {
        std::printf("    another exception\n");
        return false;
    }
    // Reached when body returned without throwing, which is a failure too.
    return false;
}

// Paths stay UTF-8 throughout the tests and are widened only at the Windows call, because the
// narrow calls depend on the code page and could lose the Chinese names.
std::wstring W(const std::string& utf8) {
    return WideFromUtf8(utf8);
}

// Returns the whole file, byte for byte. It shares reading, writing and deleting, so its own
// handle is compatible with other handles opened for those.
std::string ReadBytes(const std::string& path) {
    const HANDLE h = CreateFileW(W(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    // A marker instead of an empty string, so that a missing or locked file can't pass for an
    // empty one in a comparison.
    if (h == INVALID_HANDLE_VALUE)
        return "<unreadable>";
    std::string out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
        out.append(buf, got);
    CloseHandle(h);
    return out;
}

// Creates the file or empties an existing one, so the result holds exactly these bytes.
bool WriteBytes(const std::string& path, const std::string& bytes) {
    const HANDLE h =
        CreateFileW(W(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as failure even when the call itself succeeds.
    const bool ok =
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(h);
    return ok;
}

// True for files and folders alike.
bool Exists(const std::string& path) {
    return GetFileAttributesW(W(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Names in a folder, sorted, hidden ones included: leftovers show here.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(W(folder + "\\*").c_str(), &data);
    // A folder that can't be listed gives an empty list, the same as an empty folder.
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(Utf8FromWide(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // The search promises no order, so sorting is what lets callers compare against one fixed
    // string.
    std::sort(names.begin(), names.end());
    return names;
}

// Windows doesn't allow "|" in file names, so the joined text is unambiguous. No names give an
// empty string.
std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : "|") + n;
    return out;
}

// Deletes a file or a folder with its contents; a path that doesn't exist is no error. Failures
// aren't reported.
void RemoveTree(const std::string& path) {
    const std::wstring wide = W(path);
    const DWORD attrs = GetFileAttributesW(wide.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return;
    // Windows refuses to delete a read-only file, so the attributes are cleared first. The type
    // test below uses the value read before this.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
        // Entries has collected the names and closed its search before the first deletion. The
        // folder must be empty by the time RemoveDirectoryW is called.
        for (const std::string& name : Entries(path))
            RemoveTree(path + "\\" + name);
        RemoveDirectoryW(wide.c_str());
    } else {
        DeleteFileW(wide.c_str());
    }
}

// A fresh folder for one case, under the run's own folder.
std::string g_root;
std::string CaseFolder(const std::string& name) {
    // Removing the old folder first lets a loop ask for the same name for each row and still start
    // empty.
    const std::string folder = g_root + "\\" + name;
    RemoveTree(folder);
    CreateFolders(folder);
    return folder;
}

// The exact bytes expected after saving bChinese as 1: section line, key line, both ended by CRLF.
// Used both as starting content and as expected result.
const std::string kStored = "[Setting]\r\nbChinese=1\r\n";

// ---------------------------------------------------------------------------

void ChangeFileExtOnWindowsPaths() {
    g_case = "file names";
    struct Row {
        const char* path;
        const char* expected;
    };
    // Only a dot in the last path component starts an extension. "C:\dir.d\belvano" therefore
    // gains ".ini" and keeps "dir.d", with either slash. The drive colon ends a component as well:
    // "C:belvano.exe" becomes "C:belvano.ini", and a bare "D:" becomes "D:.ini".
    const Row rows[] = {
        {"C:\\Program Files\\Belvano\\belvano.exe", "C:\\Program Files\\Belvano\\belvano.ini"},
        {"C:\\dir.d\\belvano", "C:\\dir.d\\belvano.ini"},
        {"C:/dir.d/belvano", "C:/dir.d/belvano.ini"},
        {"C:belvano.exe", "C:belvano.ini"},
        {"C:.d\\x", "C:.d\\x.ini"},
        {"D:", "D:.ini"},
        {"\\\\server\\share.d\\belvano.exe", "\\\\server\\share.d\\belvano.ini"},
        {"C:\\波动.计算器\\波动计算器.exe", "C:\\波动.计算器\\波动计算器.ini"},
        {"C:\\波动.计算器\\程序", "C:\\波动.计算器\\程序.ini"},
    };
    for (const Row& row : rows)
        CHECK_EQ(ChangeFileExt(row.path, ".ini"), row.expected);
}

// The program copied into a folder with a Chinese name finds its own path and
// keeps its settings beside itself, named after it.
void ExecutablePathInChineseFolder() {
    g_case = "Chinese folder";
    // Two levels: the inner folder holds the program and its settings, the outer one the report.
    const std::string folder = CaseFolder("波动计算器 测试") + "\\程序 文件夹";
    CreateFolders(folder);
    const std::string exe = folder + "\\计算器.exe";
    // Path of the running test, which is copied and then started again as the child.
    const std::string self = ExecutablePath();
    CHECK(!self.empty());
    CHECK(CopyFileW(W(self).c_str(), W(exe).c_str(), TRUE));

    // Kept out of the inner folder so that the listing at the end shows only what the program
    // itself put there.
    const std::string report = g_root + "\\波动计算器 测试\\path.txt";
    // Each path is quoted because the folder names contain spaces; unquoted, the child would see
    // more than three arguments and run the whole test.
    std::wstring commandLine = L"\"" + W(exe) + L"\" --child \"" + W(report) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the mutable buffer of a local
    // string.
    const bool started = CreateProcessW(W(exe).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                        0, nullptr, nullptr, &startup, &process);
    CHECK(started);
    // Without a process there are no handles to wait on or close.
    if (!started)
        return;
    // Waits at most a minute. If the child is still running then, the exit code reads as
    // STILL_ACTIVE (259) and the check for 0 fails.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CHECK(code == 0);
    // Child writes the path without a line end, so the two must be equal to the last byte.
    CHECK_EQ(ReadBytes(report), exe);
    CHECK_EQ(ReadBytes(folder + "\\计算器.ini"), "[Setting]\r\nbChinese=0\r\n");
    // Also shows that the save left no temporary file behind.
    CHECK_EQ(Join(Entries(folder)), "计算器.exe|计算器.ini");
}

void SaveAndReadInChineseFolder() {
    g_case = "save in Chinese folder";
    const std::string folder = CaseFolder("设置 文件");
    const std::string ini = folder + "\\波动计算器.ini";
    // The first call has to create the file with its section, the second to change the value in
    // place of the old one.
    WriteIniString(ini, "Setting", "bChinese", "1");
    CHECK_EQ(ReadBytes(ini), kStored);
    WriteIniString(ini, "Setting", "bChinese", "0");
    // Section and key are asked for in another case than they were written, so the lookup must
    // ignore case.
    CHECK_EQ(ReadIniString(ini, "setting", "BCHINESE"), "0");
    CHECK_EQ(Join(Entries(folder)), "波动计算器.ini");
}

// A read-only file is the user's way to keep the settings as they are.
void ReadOnlyFileIsNotReplaced() {
    g_case = "read-only file";
    const std::string folder = CaseFolder("只读");
    const std::string ini = folder + "\\belvano.ini";
    CHECK(WriteBytes(ini, kStored));
    CHECK(SetFileAttributesW(W(ini).c_str(), FILE_ATTRIBUTE_READONLY));
    // The save has to fail with the target's path in the message; the checks after it make sure
    // that content, attribute and folder listing are unchanged.
    CHECK(ThrowsAppError([&] { WriteIniString(ini, "Setting", "bChinese", "0"); },
                         "Unable to write to " + ini));
    CHECK_EQ(ReadBytes(ini), kStored);
    CHECK(GetFileAttributesW(W(ini).c_str()) & FILE_ATTRIBUTE_READONLY);
    CHECK_EQ(Join(Entries(folder)), "belvano.ini");
    SetFileAttributesW(W(ini).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another process holding the file open: the save either fails and leaves
// the file whole, or (when the holder lets others delete it) replaces it while
// the holder goes on reading the old text; nothing is ever left beside it.
void FileHeldOpen() {
    // access is what the holder opens the file for, share what it lets others do meanwhile, and
    // saves whether WriteIniString is expected to succeed.
    struct Row {
        const char* name;
        DWORD access;
        DWORD share;
        bool saves;
    };
    // Windows lets an open file be replaced only if its holder shares deletion, so sharing reads
    // and writes isn't enough and just the last row expects a save.
    const Row rows[] = {
        {"held open, no sharing", GENERIC_READ, 0, false},
        {"held open for writing, readers allowed", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
         false},
        {"held open, readers and writers allowed", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
         false},
        {"held open, deleting allowed", GENERIC_READ,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
    };
    for (const Row& row : rows) {
        g_case = row.name;
        const std::string folder = CaseFolder("打开");
        const std::string ini = folder + "\\belvano.ini";
        CHECK(WriteBytes(ini, kStored));
        const HANDLE holder =
            CreateFileW(W(ini).c_str(), row.access, row.share, nullptr, OPEN_EXISTING, 0, nullptr);
        CHECK(holder != INVALID_HANDLE_VALUE);
        // Stays true unless the save throws; an exception other than AppError would end the run.
        bool saved = true;
        try {
            WriteIniString(ini, "Setting", "bChinese", "0");
        } catch (const AppError& e) {
            saved = false;
            CHECK_EQ(e.Message(), "Unable to write to " + ini);
        }
        CHECK(saved == row.saves);
        // The holder still reads whole text it opened.
        char buf[256];
        DWORD got = 0;
        SetFilePointer(holder, 0, nullptr, FILE_BEGIN);
        // The handle belongs to the file as it was opened, so even after a successful replacement
        // it must deliver the old text.
        CHECK(ReadFile(holder, buf, sizeof buf, &got, nullptr));
        CHECK_EQ(std::string(buf, got), kStored);
        // The holder has to go before ReadBytes opens the path: in the first row it shares
        // nothing, and ReadBytes would return its marker.
        CloseHandle(holder);
        // Follows what the save reported, not what the row expected, so a save that claims failure
        // but changed the file is caught even when the outcome above was wrong.
        CHECK_EQ(ReadBytes(ini), saved ? "[Setting]\r\nbChinese=0\r\n" : kStored);
        CHECK_EQ(Join(Entries(folder)), "belvano.ini");
    }
}

// Replacing keeps what the user set on the file.
void AttributesKept() {
    g_case = "attributes kept";
    const std::string folder = CaseFolder("属性");
    const std::string ini = folder + "\\belvano.ini";
    CHECK(WriteBytes(ini, kStored));
    CHECK(SetFileAttributesW(W(ini).c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Confirms that the attribute took hold before the save, as the check after it would otherwise
    // prove nothing.
    CHECK(GetFileAttributesW(W(ini).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    WriteIniString(ini, "Setting", "bChinese", "0");
    CHECK_EQ(ReadBytes(ini), "[Setting]\r\nbChinese=0\r\n");
    CHECK(GetFileAttributesW(W(ini).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    CHECK_EQ(Join(Entries(folder)), "belvano.ini");
}

void MissingFolderFails() {
    g_case = "missing folder";
    const std::string folder = CaseFolder("缺少");
    const std::string ini = folder + "\\没有\\belvano.ini";
    // Saving doesn't create the missing parent folder: it fails, and the case folder stays empty.
    CHECK(ThrowsAppError([&] { WriteIniString(ini, "Setting", "bChinese", "0"); },
                         "Unable to write to " + ini));
    CHECK_EQ(Join(Entries(folder)), "");
    // Reading is milder than writing: a file that isn't there gives an empty value and no
    // exception.
    CHECK_EQ(ReadIniString(ini, "Setting", "bChinese"), "");
}

// The decision as a function of injected facts, in the spellings Windows
// allows: a folder the user cannot write is not one Wine can make.
void DecisionFromFacts() {
    // folder is where the program runs and userStore the expected answer.
    struct Row {
        const char* name;
        const char* folder;
        const char* installFolder;
        bool writable;
        bool userStore;
    };
    const char* kInstall = "C:\\Program Files\\Belvano";
    // The user's store is chosen when the folder can't be written or when it is the install folder
    // itself, writable or not. Case, slash direction and a trailing slash don't matter in that
    // comparison. A subfolder such as "bin" isn't the install folder, and an empty install folder
    // matches nothing, so a writable folder then keeps its own settings.
    const Row rows[] = {
        {"own folder", "D:\\工具", kInstall, true, false},
        {"own folder, not writable", "D:\\工具", kInstall, false, true},
        {"install folder, writable (administrator)", kInstall, kInstall, true, true},
        {"install folder, not writable", kInstall, kInstall, false, true},
        {"another folder under Program Files", "C:\\Program Files\\Other", kInstall, false, true},
        {"install folder, other spelling", "c:/program files/belvano/", kInstall, true, true},
        {"install folder, canonical spelling", "/C:/PROGRAM FILES/BELVANO",
         "/C:/PROGRAM FILES/BELVANO", true, true},
        {"below the install folder", "C:\\Program Files\\Belvano\\bin", kInstall, true, false},
        {"install folder unknown", kInstall, "", true, false},
    };
    for (const Row& row : rows) {
        g_case = row.name;
        ProgramFolderFacts facts;
        facts.folder = row.folder;
        facts.installFolder = row.installFolder;
        facts.writable = row.writable;
        CHECK(UseUserStore(facts) == row.userStore);
    }
}

// The placement as a function of what the program found out.
void PlacementFromFacts() {
    g_case = "placement from facts";
    // read and write are separate because they may differ: settings can be loaded from one file
    // and saved to another.
    struct Row {
        const char* name;
        const char* exe;
        bool userStore;
        bool userFileExists;
        const char* read;
        const char* write;
    };
    const char* kAppData = "C:\\users\\u\\AppData\\Roaming";
    // Without the user store both paths lie beside the program, even if a user file exists. With
    // it, writing goes to the user's folder, and reading does too once that file exists; until
    // then it falls back to the file beside the program. The file name follows the executable
    // ("波动.exe" gives "波动.ini"), while the folder under the application data stays "belvano".
    const Row rows[] = {
        {"own folder", "D:\\工具\\belvano.exe", false, false, "D:\\工具\\belvano.ini",
         "D:\\工具\\belvano.ini"},
        {"own folder, user file too", "D:\\工具\\belvano.exe", false, true, "D:\\工具\\belvano.ini",
         "D:\\工具\\belvano.ini"},
        {"installed, no user file yet", "C:\\Program Files\\Belvano\\belvano.exe", true, false,
         "C:\\Program Files\\Belvano\\belvano.ini",
         "C:\\users\\u\\AppData\\Roaming\\belvano\\belvano.ini"},
        {"installed, user file", "C:\\Program Files\\Belvano\\belvano.exe", true, true,
         "C:\\users\\u\\AppData\\Roaming\\belvano\\belvano.ini",
         "C:\\users\\u\\AppData\\Roaming\\belvano\\belvano.ini"},
        {"named after the program", "C:\\Program Files\\Belvano\\波动.exe", true, true,
         "C:\\users\\u\\AppData\\Roaming\\belvano\\波动.ini",
         "C:\\users\\u\\AppData\\Roaming\\belvano\\波动.ini"},
    };
    for (const Row& row : rows) {
        g_case = row.name;
        IniPlacementFacts facts;
        facts.exePath = row.exe;
        facts.userStore = row.userStore;
        facts.appData = kAppData;
        facts.userFileExists = row.userFileExists;
        const IniLocation location = ChooseIniLocation(facts);
        CHECK_EQ(location.readPath, row.read);
        CHECK_EQ(location.writePath, row.write);
    }
    g_case = "no application data folder";
    // appData is left unset here: with no user folder to write to, the file beside the program is
    // used although userStore is true.
    IniPlacementFacts facts;
    facts.exePath = "C:\\Program Files\\Belvano\\belvano.exe";
    facts.userStore = true;
    CHECK_EQ(ChooseIniLocation(facts).writePath, "C:\\Program Files\\Belvano\\belvano.ini");
    // A trailing backslash on the folder must not be doubled in the result.
    facts.appData = "C:\\users\\u\\AppData\\Roaming\\";
    CHECK_EQ(UserIniPath(facts), "C:\\users\\u\\AppData\\Roaming\\belvano\\belvano.ini");
}

// The facts themselves, as the program finds them on this system.
void FactsFromTheSystem() {
    g_case = "writability probe";
    const std::string folder = CaseFolder("可写");
    // The probe must leave nothing in the folder it tests, and must neither accept nor create a
    // folder that doesn't exist.
    CHECK(FolderWritable(folder));
    CHECK_EQ(Join(Entries(folder)), "");
    CHECK(!FolderWritable(folder + "\\没有"));
    CHECK(!Exists(folder + "\\没有"));

    g_case = "one folder, many spellings";
    // Must not be empty, or the equalities below could hold merely because each call had failed.
    const std::string canonical = CanonicalFolder(folder);
    CHECK(!canonical.empty());
    std::string lower = folder;
    // Changes ASCII letters only. The bytes of a Chinese character in UTF-8 all lie above 0x7f, so
    // the name stays intact.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    std::string slashes = folder + "\\";
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    CHECK_EQ(CanonicalFolder(lower), canonical);
    CHECK_EQ(CanonicalFolder(slashes), canonical);
    // "x" doesn't exist; the dots have to be resolved in the path all the same.
    CHECK_EQ(CanonicalFolder(folder + "\\.\\x\\.."), canonical);
    wchar_t shortName[MAX_PATH];
    // A return of 0 means no short name could be had, and this spelling is then left out.
    if (GetShortPathNameW(W(folder).c_str(), shortName, MAX_PATH) > 0)
        CHECK_EQ(CanonicalFolder(Utf8FromWide(shortName)), canonical);
    // A sibling whose name merely begins with the folder's, and a subfolder, must stay distinct.
    // Neither exists on disk.
    CHECK(CanonicalFolder(folder + "2") != canonical);
    CHECK(CanonicalFolder(folder + "\\sub") != canonical);

    g_case = "known folders";
    const std::string appData = RoamingAppDataFolder();
    CHECK(!appData.empty());
    CHECK(Exists(appData));
    const std::string install = WindowsInstallFolder();
    CHECK(install.ends_with("\\Belvano"));
}

// The program in the install folder keeps its settings in the user's store,
// however the folder is spelt and even though it could write beside itself
// (the test runs with rights to Program Files); until that file exists, the
// one an administrator left beside the program gives the first default.
void InstalledProgram() {
    g_case = "installed program";
    const std::string install = WindowsInstallFolder();
    const std::string userFolder = RoamingAppDataFolder() + "\\belvano";
    const std::string user = userFolder + "\\belvano.ini";
    const std::string beside = install + "\\belvano.ini";
    // Taken before CreateFolders, because the cleanup at the end depends on whether the folder was
    // there already.
    const bool installExisted = Exists(install);
    // Uses the real folders of this system, so existing settings are never overwritten: the case
    // records a failure, with the text as its message, and returns before it has written anything.
    if (Exists(user) || Exists(beside)) {
        CHECK(!"settings of a real installation are in the way");
        return;
    }
    CreateFolders(install);
    CHECK(WriteBytes(beside, "[Setting]\r\nbChinese=0\r\n"));
    {
        TIniDatas datas(install + "\\belvano.exe");
        // FileName is the file to be written, in the user's folder, although the value checked
        // next comes from the file beside the program.
        CHECK_EQ(datas.FileName, user);
        CHECK(!datas.bChinese); // from the administrator's file
        datas.bChinese = true;
        datas.MarkChosen();
    }
    // Looked at after the block, once the object is gone: the choice is in the user's file and the
    // administrator's file is untouched.
    CHECK_EQ(ReadBytes(user), kStored);
    CHECK_EQ(ReadBytes(beside), "[Setting]\r\nbChinese=0\r\n");
    // The same folder in capitals. It must still be recognised as the install folder, and the
    // value must now be the user's 1 and no longer the administrator's 0.
    std::string spelt = install + "\\";
    std::transform(spelt.begin(), spelt.end(), spelt.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    {
        TIniDatas datas(spelt + "belvano.exe");
        CHECK_EQ(datas.FileName, user);
        CHECK(datas.bChinese); // the user's file, once it exists
    }
    CHECK_EQ(Join(Entries(install)), "belvano.ini");

    g_case = "copy in the user's folder";
    // A writable folder elsewhere keeps its settings beside the program, even while a user file
    // exists; that file must still hold 1 afterwards.
    const std::string own = CaseFolder("我的 程序");
    {
        TIniDatas datas(own + "\\belvano.exe");
        CHECK_EQ(datas.FileName, own + "\\belvano.ini");
        datas.bChinese = false;
        datas.MarkChosen();
    }
    CHECK_EQ(ReadBytes(own + "\\belvano.ini"), "[Setting]\r\nbChinese=0\r\n");
    CHECK_EQ(ReadBytes(user), kStored);

    RemoveTree(userFolder);
    // A folder that was there before loses only the file this case added; one made by this case is
    // removed entirely.
    if (installExisted)
        DeleteFileW(W(beside).c_str());
    else
        RemoveTree(install);
}

// Runs in the copied program. Exit code 2 means that the report couldn't be written, which the
// parent sees as a code other than 0.
int Child(const std::wstring& report) {
    const std::string path = ExecutablePath();
    if (!WriteBytes(Utf8FromWide(report), path))
        return 2;
    // No path is given, so the object has to find the executable's location itself. The parent
    // then looks for the resulting file beside the copy.
    TIniDatas datas;
    datas.bChinese = false;
    datas.MarkChosen();
    return 0;
}

} // namespace

int main() {
    int argc = 0;
    // Takes the arguments from the wide command line, since narrow ones could lose the Chinese
    // report path.
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // Has to come before the folder setup: the child works only beside its own copy and must not
    // run the cases again.
    if (argc == 3 && std::wstring(argv[1]) == L"--child")
        return Child(argv[2]);

    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0) {
        std::printf("no temporary folder\n");
        return 1;
    }
    // GetTempPathW returns the length without the terminator, and the path ends in a backslash, so
    // the name is appended directly. The process id keeps simultaneous runs apart.
    g_root = Utf8FromWide(std::wstring(temp, n)) + "belvano-windows-" +
             std::to_string(GetCurrentProcessId());
    // Clears what an interrupted run with the same process id may have left.
    RemoveTree(g_root);
    CreateFolders(g_root);

    ChangeFileExtOnWindowsPaths();
    ExecutablePathInChineseFolder();
    SaveAndReadInChineseFolder();
    ReadOnlyFileIsNotReplaced();
    FileHeldOpen();
    AttributesKept();
    MissingFolderFails();
    DecisionFromFacts();
    PlacementFromFacts();
    FactsFromTheSystem();
    InstalledProgram();

    RemoveTree(g_root);
    std::printf("%d checks, %d failed\n", g_checks, g_failures);
    // Any number of failures gives exit code 1; the number itself is only printed.
    return g_failures == 0 ? 0 : 1;
}
