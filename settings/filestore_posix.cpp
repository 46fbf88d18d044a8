#include "settings/filestore.h"

#if !defined(_WIN32)

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#if defined(__linux__)
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

namespace {

// The system would take the path as ending at its first NUL, a file of
// another name.
bool NamesNoFile(std::string_view path) {
    return path.empty() || path.find('\0') != std::string_view::npos;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0)
                close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

#if defined(__linux__)

// Who the kernel checks, and who owns what is made.
struct User {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

// The user whose space root reads or saves in: the owner of the first name
// on the way down from "/" (the working folder's path for a relative one)
// that is not root's, as $HOME is for ~/.config. The names before it are
// root's, in root's folders, so the user cannot change the answer; none
// when every name there is root's, or the program is not root.
std::optional<User> SpaceOwner(const std::string& path) {
    if (geteuid() != 0)
        return std::nullopt;
    std::string full;
    if (path.front() != '/') {
        char* cwd = getcwd(nullptr, 0);
        if (!cwd)
            return std::nullopt;
        full = cwd;
        std::free(cwd);
    }
    std::string_view rest = path;
    struct stat st {};
    bool found = false;
    while (!rest.empty() && !found) {
        const size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (name.empty() || name == ".")
            continue;
        full.append("/").append(name);
        if (lstat(full.c_str(), &st) != 0)
            return std::nullopt; // what is not there yet is made where root's names lead
        found = st.st_uid != 0;
    }
    if (!found)
        return std::nullopt;
    User user;
    user.uid = st.st_uid;
    user.gid = st.st_gid; // the folder's, when the user has no entry
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* pw = nullptr;
    if (getpwuid_r(user.uid, &entry, buffer.data(), buffer.size(), &pw) == 0 && pw) {
        user.gid = pw->pw_gid;
        int count = 64;
        user.groups.resize(static_cast<size_t>(count));
        if (getgrouplist(pw->pw_name, pw->pw_gid, user.groups.data(), &count) < 0) {
            user.groups.resize(static_cast<size_t>(count));
            if (getgrouplist(pw->pw_name, pw->pw_gid, user.groups.data(), &count) < 0)
                count = 0;
        }
        user.groups.resize(static_cast<size_t>(count));
    }
    return user;
}

// Per thread: glibc's setgroups would change every thread of the process.
long SetThreadGroups(const std::vector<gid_t>& groups) {
#if defined(SYS_setgroups32)
    return syscall(SYS_setgroups32, groups.size(), groups.data());
#else
    return syscall(SYS_setgroups, groups.size(), groups.data());
#endif
}

// For as long as it lives, this thread reaches files as user: the kernel
// checks that user's permissions (root's file capabilities go with the
// file-system uid) and what is made is theirs. The real and effective ids
// stay root's, so the user can neither signal nor trace the program meanwhile.
class ActingAs {
public:
    explicit ActingAs(const std::optional<User>& user) {
        if (!user)
            return;
        ok_ = false;
        const int count = getgroups(0, nullptr);
        if (count < 0)
            return;
        groups_.resize(static_cast<size_t>(count));
        if (getgroups(count, groups_.data()) != count)
            return;
        dumpable_ = prctl(PR_GET_DUMPABLE);
        uid_ = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
        gid_ = static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1)));
        active_ = true;
        if (SetThreadGroups(user->groups) != 0)
            return;
        setfsgid(user->gid);
        setfsuid(user->uid);
        ok_ = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == user->uid &&
              static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))) == user->gid;
    }
    ~ActingAs() { Restore(); }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;
    [[nodiscard]] bool ok() const { return ok_; }

private:
    void Restore() {
        if (!active_)
            return;
        active_ = false;
        ok_ = false;
        setfsuid(uid_);
        setfsgid(gid_);
        // Going on as someone else would be worse than stopping.
        if (static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) != uid_ ||
            static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))) != gid_ ||
            SetThreadGroups(groups_) != 0)
            std::abort();
        // The kernel makes a process that changed identity undumpable.
        if (dumpable_ > 0)
            prctl(PR_SET_DUMPABLE, dumpable_);
    }

    bool active_ = false;
    bool ok_ = true;
    int dumpable_ = 0;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::vector<gid_t> groups_;
};

#else

// One user only where there is no Linux (WebAssembly).
struct User {};
std::optional<User> SpaceOwner(const std::string&) {
    return std::nullopt;
}
class ActingAs {
public:
    explicit ActingAs(const std::optional<User>&) {}
    [[nodiscard]] bool ok() const { return true; }
};

#endif

// Splits path into its folder and last name; false when the last name names
// no file ("", "." or "..", as a path ending in "/" does).
bool SplitPath(std::string_view path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
    folder = slash == std::string_view::npos ? "."
             : slash == 0                    ? "/"
                                             : std::string(path.substr(0, slash));
    return !name.empty() && name != "." && name != "..";
}

// The text of the link open as fd (O_PATH|O_NOFOLLOW).
std::optional<std::string> LinkText(int fd) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = readlinkat(fd, "", target.data(), target.size());
        if (n < 0)
            return std::nullopt;
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

std::string ProcPath(int fd) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return proc;
}

// The file a read or save is about: the folder holding it and its name
// there, both held open (O_PATH) so that everything after goes through them.
struct Target {
    Fd folder;
    std::string name;
    Fd look; // the file itself, when there is one
    struct stat st {};
};

enum class Found { File, Missing, NoFolder, Failed };

// The kernel looks the folder up, links and all, with the permissions of
// whoever this thread acts as. A link at the file's name is followed here,
// one at a time: what is replaced is its target, not the link.
Found Locate(const std::string& path, Target& target) {
    std::string folder;
    std::string name;
    if (!SplitPath(path, folder, name))
        return Found::Failed;
    target.folder = Fd(openat(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int links = 0;;) {
        if (target.folder.get() < 0)
            return errno == ENOENT ? Found::NoFolder : Found::Failed;
        target.name = name;
        target.look =
            Fd(openat(target.folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (target.look.get() < 0)
            return errno == ENOENT ? Found::Missing : Found::Failed;
        if (fstat(target.look.get(), &target.st) != 0)
            return Found::Failed;
        if (!S_ISLNK(target.st.st_mode))
            return Found::File;
        const std::optional<std::string> text = LinkText(target.look.get());
        if (++links > 40 || !text || !SplitPath(*text, folder, name))
            return Found::Failed;
        target.folder =
            Fd(openat(target.folder.get(), folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
}

// Opens for reading the file looked at, only when it is a regular one:
// opening a device can have effects of its own, a FIFO can block. Through
// /proc/self/fd the file looked at is opened again, not whatever its name
// names by now; without /proc, by name, kept only when it is that file.
Fd OpenForReading(const Target& target) {
    if (!S_ISREG(target.st.st_mode))
        return Fd();
    Fd fd(openat(AT_FDCWD, ProcPath(target.look.get()).c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0 && errno == ENOENT && access("/proc/self/fd", F_OK) != 0) {
        fd = Fd(openat(target.folder.get(), target.name.c_str(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (fd.get() >= 0 && (fstat(fd.get(), &st) != 0 || st.st_dev != target.st.st_dev ||
                              st.st_ino != target.st.st_ino))
            return Fd();
    }
    return fd;
}

FileRead ReadOpen(int fd, std::string& out) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || static_cast<unsigned long long>(st.st_size) > kMaxSettingsFileSize)
        return FileRead::Unusable;
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // The size may change under us; never read past the limit.
    for (;;) {
        if (done == out.size()) {
            if (out.size() >= kMaxSettingsFileSize + 1)
                break;
            out.resize(std::min(out.size() + 4096, kMaxSettingsFileSize + 1));
        }
        const ssize_t n = read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.clear();
            return FileRead::Unusable;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    if (done > kMaxSettingsFileSize) {
        out.clear();
        return FileRead::Unusable;
    }
    return FileRead::Read;
}

// What a read finds: the file's text, when it is a regular file that can be
// read, and the descriptor it was read through.
FileRead ReadFound(Found found, const Target& target, std::string& out, Fd* opened) {
    out.clear();
    if (found == Found::Missing || found == Found::NoFolder)
        return FileRead::Missing;
    if (found != Found::File)
        return FileRead::Unusable;
    Fd fd = OpenForReading(target);
    if (fd.get() < 0)
        return FileRead::Unusable;
    const FileRead state = ReadOpen(fd.get(), out);
    if (opened)
        *opened = std::move(fd);
    return state;
}

// Whether the file or folder open as fd is marked append-only or immutable:
// its names can then not be renamed over or removed, so a temporary file made
// beside it could never go.
bool KeepsItsNames(int fd) {
#if defined(__linux__)
    int flags = 0;
    return fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
#else
    // No such marks where the system has no file attributes (WebAssembly).
    (void)fd;
    return false;
#endif
}

mode_t CurrentUmask() {
    // Linux reports it without the race of setting and restoring it.
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask);
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The program's temporary files are named .belvano-xxxxxx, x a hex digit, and locked
// (flock) by the save that made them for as long as it runs: one not locked
// was left by a save that was killed.
constexpr std::string_view kTempPrefix = ".belvano-";
constexpr size_t kTempDigits = 6;

std::string ShortTempName() {
    static std::mt19937 random(static_cast<unsigned>(getpid()) ^ std::random_device{}());
    char name[32];
    std::snprintf(name, sizeof name, ".belvano-%06x", static_cast<unsigned>(random() & 0xFFFFFF));
    return name;
}

bool IsTempName(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kTempDigits || !name.starts_with(kTempPrefix))
        return false;
    for (const char c : name.substr(kTempPrefix.size())) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool SameInode(int folder, const std::string& name, int fd) {
    struct stat a {};
    struct stat b {};
    return fstatat(folder, name.c_str(), &a, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files killed saves left in the folder: regular
// files of the program's name that no running save holds locked.
void ClearStaleTemporaries(const Fd& opened, int folder) {
    if (opened.get() < 0)
        return;
    DIR* dir = fdopendir(fcntl(opened.get(), F_DUPFD_CLOEXEC, 0));
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        if (IsTempName(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        Target temp;
        temp.folder = Fd(fcntl(folder, F_DUPFD_CLOEXEC, 0));
        temp.name = name;
        temp.look = Fd(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (temp.look.get() < 0 || fstat(temp.look.get(), &temp.st) != 0)
            continue;
        const Fd fd = OpenForReading(temp);
        if (fd.get() >= 0 && flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
            SameInode(folder, name, fd.get()))
            unlinkat(folder, name.c_str(), 0);
    }
}

// A temporary file made in the folder for the new text: unnamed
// (O_TMPFILE) where the file system has them, else under a name of the
// program's own. Locked before it has a name, or before the name is trusted.
struct Temp {
    Fd file;
    std::string name; // while it has one that is not yet in place
};

enum class Outcome { Done, Failed, NoUnnamedFiles };

Outcome MakeTemp(int folder, bool unnamed, Temp& temp) {
    if (unnamed) {
        temp.file = Fd(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (temp.file.get() < 0)
            return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL
                       ? Outcome::NoUnnamedFiles
                       : Outcome::Failed;
        return flock(temp.file.get(), LOCK_EX | LOCK_NB) == 0 ? Outcome::Done : Outcome::Failed;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = ShortTempName();
        Fd file(openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                       0600));
        if (file.get() < 0) {
            if (errno == EEXIST)
                continue;
            return Outcome::Failed;
        }
        // Another save clearing stale files may have taken it first; it
        // then removes it, and this one tries another name.
        if (flock(file.get(), LOCK_EX | LOCK_NB) == 0 && SameInode(folder, name, file.get())) {
            temp.file = std::move(file);
            temp.name = name;
            return Outcome::Done;
        }
    }
    return Outcome::Failed;
}

// Gives an unnamed file a name in folder; false when it cannot.
bool LinkUnnamed(int fd, int folder, const std::string& name) {
    if (linkat(AT_FDCWD, ProcPath(fd).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Without /proc, root may still link the descriptor itself.
    return linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// The old file's permissions, never its set-ID bits (nor its owner, unless
// this user may give it); a new file gets what the umask leaves.
bool GiveMode(int fd, const Target& target, bool exists) {
    if (!exists)
        return fchmod(fd, 0666 & ~CurrentUmask()) == 0;
    if (fchown(fd, target.st.st_uid, target.st.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), target.st.st_gid) != 0) {
        // Not ours to give away: the file stays the user's.
    }
    return fchmod(fd, target.st.st_mode & 0777) == 0;
}

// Puts the written temporary file at the target's name: a new file is
// linked there at once; an old one is renamed over, from a name of its own.
bool PutInPlace(int folder, const std::string& name, Temp& temp, bool unnamed, bool exists) {
    if (unnamed) {
        if (!exists && LinkUnnamed(temp.file.get(), folder, name))
            return true;
        for (int attempt = 0; attempt < 100 && temp.name.empty(); ++attempt) {
            const std::string tempName = ShortTempName();
            if (LinkUnnamed(temp.file.get(), folder, tempName))
                temp.name = tempName;
            else if (errno != EEXIST)
                return false;
        }
        if (temp.name.empty())
            return false;
    }
    if (renameat(folder, temp.name.c_str(), folder, name.c_str()) != 0)
        return false;
    temp.name.clear();
    return true;
}

// A file the user cannot write, or of their own without its owner's write
// bit, is one someone means to keep as it is (for root too).
bool MarkedReadOnly(const struct stat& st) {
#if defined(__linux__)
    // The file-system uid: the user this thread acts as.
    auto user = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
#else
    uid_t user = geteuid();
#endif
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           (st.st_uid == user && (st.st_mode & S_IWUSR) == 0);
}

// One attempt at replacing the target with bytes; the kernel decides, as
// the user this thread acts as, what may be made and renamed there.
Outcome Replace(const Target& target, bool exists, const Fd& oldFile, std::string_view bytes,
                bool unnamed) {
    const int folder = target.folder.get();
    // "." of the folder held is that folder: no one can swap it.
    const Fd opened(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (KeepsItsNames(opened.get()) || (exists && KeepsItsNames(oldFile.get())))
        return Outcome::Failed;
    if (exists && (!S_ISREG(target.st.st_mode) || MarkedReadOnly(target.st)))
        return Outcome::Failed;
    ClearStaleTemporaries(opened, folder);

    Temp temp;
    if (const Outcome made = MakeTemp(folder, unnamed, temp); made != Outcome::Done)
        return made;
    // A named temporary file goes again unless it was put in place.
    struct Cleanup {
        int folder;
        Temp& temp;
        ~Cleanup() {
            if (!temp.name.empty())
                unlinkat(folder, temp.name.c_str(), 0);
        }
    } cleanup{folder, temp};

    if (!GiveMode(temp.file.get(), target, exists) || !WriteAll(temp.file.get(), bytes) ||
        fsync(temp.file.get()) != 0 || !PutInPlace(folder, target.name, temp, unnamed, exists))
        return Outcome::Failed;
    // Make the new name durable; the new text is already in place, so a
    // failure here is not worth reporting.
    if (opened.get() >= 0)
        fsync(opened.get());
    return Outcome::Done;
}

} // namespace

FileRead ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    if (NamesNoFile(path))
        return FileRead::Unusable;
    const ActingAs as(SpaceOwner(path));
    if (!as.ok())
        return FileRead::Unusable;
    Target target;
    const Found found = Locate(path, target);
    return ReadFound(found, target, out, nullptr);
}

EditOutcome EditFileAtomically(const std::string& path, const FileEdit& edit) {
    if (NamesNoFile(path))
        return EditOutcome::Failed;
    const ActingAs as(SpaceOwner(path));
    if (!as.ok())
        return EditOutcome::Failed;
    Target target;
    const Found found = Locate(path, target);
    if (found != Found::File && found != Found::Missing)
        return EditOutcome::Failed;
    std::string content;
    Fd oldFile;
    const FileRead state = ReadFound(found, target, content, &oldFile);
    const std::optional<std::string> bytes = edit(state, content);
    if (!bytes)
        return EditOutcome::Unchanged;
    const bool exists = found == Found::File;
    Outcome outcome = Replace(target, exists, oldFile, *bytes, true);
    if (outcome == Outcome::NoUnnamedFiles)
        outcome = Replace(target, exists, oldFile, *bytes, false);
    return outcome == Outcome::Done ? EditOutcome::Replaced : EditOutcome::Failed;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    return EditFileAtomically(path, [bytes](FileRead, const std::string&) {
               return std::optional<std::string>(bytes);
           }) == EditOutcome::Replaced;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa;
    struct stat sb;
    return !NamesNoFile(a) && !NamesNoFile(b) && stat(a.c_str(), &sa) == 0 &&
           stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool PathExists(const std::string& path) {
    if (NamesNoFile(path))
        return false;
    const ActingAs as(SpaceOwner(path));
    struct stat st;
    return !as.ok() || lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

void CreateParentFolders(const std::string& path) {
    std::string folder;
    std::string name;
    if (NamesNoFile(path) || !SplitPath(path, folder, name))
        return;
    const ActingAs as(SpaceOwner(path));
    if (!as.ok())
        return;
    // Each from the top, private to its owner; what the user may not make,
    // the kernel refuses.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
}

#endif
