#pragma once
// Helpers shared by the settings tests: throwaway folders, whole-file reads
// and writes, folder listings, and running this test program again as a
// child (as another user, through the dynamic loader, from another folder).
// Paths are UTF-8 text, as the settings layer takes them.

#include "base/errors.h"
#include "tests/errorof.h" // the settings layer's failures are told by message

#include <doctest/doctest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace settings_test {

namespace fs = std::filesystem;

// Bytes from a literal, embedded NULs included.
template <std::size_t N> std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

inline fs::path Fs(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(Fs(path), std::ios::binary);
    if (!in)
        return "<unreadable>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(Fs(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

inline bool Exists(const std::string& path) {
    std::error_code error;
    return fs::symlink_status(Fs(path), error).type() != fs::file_type::not_found;
}

// Everything in a folder, hidden files included, sorted, to spot leftovers.
inline std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(Fs(folder), error), end; !error && it != end;
         it.increment(error))
        names.push_back(Utf8(it->path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<std::string> Names(std::initializer_list<const char*> names) {
    return {names.begin(), names.end()};
}

// A fresh folder of its own for one test, removed with everything in it.
class TempDir {
public:
    TempDir() {
        static std::atomic<unsigned> counter{0};
        std::error_code error;
#if defined(_WIN32)
        const unsigned long pid = GetCurrentProcessId();
#else
        const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
        const fs::path base = fs::temp_directory_path(error);
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const fs::path candidate = base / ("belvano-settings-" + std::to_string(pid) + "-" +
                                               std::to_string(counter++));
            if (fs::create_directory(candidate, error))
                path_ = Utf8(fs::canonical(candidate, error));
        }
        REQUIRE_MESSAGE(!path_.empty(), "no temporary folder");
    }
    ~TempDir() {
        std::error_code error;
#if !defined(_WIN32)
        // Folders a test closed must open again to be emptied.
        for (fs::recursive_directory_iterator it(Fs(path_), error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error))
                chmod(it->path().c_str(), 0700);
        }
        chmod(path_.c_str(), 0700);
#endif
        fs::remove_all(Fs(path_), error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::string& path() const {
        return path_;
    }
    // A path inside the folder; "/" as separator works on every system.
    [[nodiscard]] std::string operator/(std::string_view name) const {
        return path_ + "/" + std::string(name);
    }

private:
    std::string path_;
};

#if !defined(_WIN32)

inline mode_t ModeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

inline uid_t OwnerOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return static_cast<uid_t>(-1);
    return st.st_uid;
}

// The path of this test program, as the system started it.
inline std::string SelfPath() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).string();
}

// Under a user-mode emulator (qemu-user, node: CTest's cross-compiling
// emulator, which sets BELVANO_TEST_EMULATED) this program's copies cannot be
// started as the system starts a program, nor through its loader: the cases
// that run one say so and stop.
inline bool ChildProgramsRun() {
    if (std::getenv("BELVANO_TEST_EMULATED") == nullptr)
        return true;
    MESSAGE(
        "under an emulator: this case starts copies of the test program and runs natively only");
    return false;
}

// Runs argv with the environment plus extra, optionally as another user, and
// returns what it printed and its status (-1 when it did not end normally).
struct ChildResult {
    int status = -1;
    std::string output;
};

inline ChildResult RunChild(const std::vector<std::string>& argv,
                            const std::vector<std::string>& extraEnv, const passwd* asUser,
                            int workDirFd = -1) {
    int out[2];
    REQUIRE(pipe2(out, O_CLOEXEC) == 0);
    const pid_t child = fork();
    REQUIRE(child >= 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        for (const std::string& var : extraEnv)
            putenv(const_cast<char*>(var.c_str()));
        if (workDirFd >= 0 ? fchdir(workDirFd) != 0 : chdir("/") != 0)
            _exit(126);
        if (asUser && (setgroups(0, nullptr) != 0 || setgid(asUser->pw_gid) != 0 ||
                       setuid(asUser->pw_uid) != 0))
            _exit(126);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    ChildResult result;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

// A copy of this test program another user can run: the build folder may be
// closed to them.
class ProgramCopy {
public:
    ProgramCopy() {
        std::error_code error;
        fs::copy_file(SelfPath(), Fs(dir_ / "settings-test"), error);
        REQUIRE_MESSAGE(!error, error.message());
        chmod(dir_.path().c_str(), 0755);
        chmod((dir_ / "settings-test").c_str(), 0755);
    }
    [[nodiscard]] std::string path() const { return dir_ / "settings-test"; }

private:
    TempDir dir_;
};

// Root passes every permission check, so a test of what the kernel refuses an
// ordinary user runs that one test case again as "nobody" and reports that run.
// True when the caller is to go on (it is not root); false when the child ran.
inline bool RunAsUnprivilegedUser() {
    if (geteuid() != 0)
        return true;
    if (!ChildProgramsRun())
        return false;
    const passwd* nobody = getpwnam("nobody");
    REQUIRE_MESSAGE(nobody, "no user 'nobody' on this system");
    const ProgramCopy copy;
    const std::string name = doctest::getContextOptions()->currentTest->m_name;
    const ChildResult run =
        RunChild({copy.path(), "--test-case=" + name, "--no-version=1"}, {"TMPDIR=/tmp"}, nobody);
    INFO("as nobody:\n", run.output);
    CHECK(run.status == 0);
    CHECK(run.output.find("1 passed") != std::string::npos);
    return false;
}

// A user of the test's own, made with useradd and removed after it, for root
// saving into a real user's space.
class TestUser {
public:
    // tag tells apart the users of one test.
    explicit TestUser(const std::string& tag = "")
        : name_("belvano-t" + std::to_string(getpid()) + tag) {
        Remove(); // left by a run that was killed
        // useradd waits for no one: another run may hold the user database.
        for (int attempt = 0; attempt < 20 && !getpwnam(name_.c_str()); ++attempt) {
            if (Run("useradd --system --no-create-home --user-group --shell /usr/sbin/nologin " +
                    name_) != 0)
                usleep(200000);
        }
        const passwd* pw = getpwnam(name_.c_str());
        REQUIRE_MESSAGE(pw, "useradd could not make the test's user");
        uid_ = pw->pw_uid;
        gid_ = pw->pw_gid;
    }
    ~TestUser() { Remove(); }
    TestUser(const TestUser&) = delete;
    TestUser& operator=(const TestUser&) = delete;

    [[nodiscard]] uid_t uid() const { return uid_; }
    [[nodiscard]] gid_t gid() const { return gid_; }
    [[nodiscard]] const passwd* entry() const { return getpwnam(name_.c_str()); }

private:
    static int Run(const std::string& command) {
        return std::system(("PATH=/usr/sbin:/sbin:$PATH " + command + " >/dev/null 2>&1").c_str());
    }
    void Remove() {
        for (int attempt = 0; attempt < 20 && getpwnam(name_.c_str()); ++attempt) {
            if (Run("userdel " + name_) != 0)
                usleep(200000);
        }
    }

    std::string name_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

#endif

} // namespace settings_test
