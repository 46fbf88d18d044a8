#include "settings/filestore.h"

#if !defined(_WIN32)

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The system would take the path as ending at its first NUL, a file of
// another name.
bool NamesNoFile(std::string_view path) {
    return path.empty() || path.find('\0') != std::string_view::npos;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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
    [[nodiscard]] int get() const { return fd_; }
    bool Close() { return close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// Whether user uid may write a file of this status, by its mode bits (the
// user's groups from the user database; none when the user has no entry).
bool UserMayWrite(uid_t uid, const struct stat& st) {
    if (uid == 0)
        return true;
    if (st.st_uid == uid)
        return (st.st_mode & S_IWUSR) != 0;
    bool inGroup = false;
    if (const passwd* pw = getpwuid(uid)) {
        int count = 64;
        std::vector<gid_t> groups(static_cast<size_t>(count));
        if (getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) {
            groups.resize(static_cast<size_t>(count));
            getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count);
        }
        groups.resize(static_cast<size_t>(std::max(count, 0)));
        inGroup = std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
    }
    return (st.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
}

std::optional<std::string> ReadLink(const std::string& path) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return std::nullopt;
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// The file a path finally names, following links, so that saving through a
// link updates its target instead of replacing the link with a plain file.
// A link is followed when it is the user's own or root's; another user's
// link only when that user could have written the file it leads to (or, for
// a file not yet there, created it in its folder), so that no one can make
// this program write where they could not. nullopt when refused.
std::optional<std::string> FollowLinks(std::string path) {
    std::vector<uid_t> strangers; // owners of the links that need the check
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            if (strangers.empty())
                return path;
            struct stat target;
            const bool exists = lstat(path.c_str(), &target) == 0;
            if (!exists && stat(FolderOf(path).c_str(), &target) != 0)
                return std::nullopt;
            for (const uid_t owner : strangers) {
                if (!UserMayWrite(owner, target))
                    return std::nullopt;
            }
            return path;
        }
        if (st.st_uid != geteuid() && st.st_uid != 0)
            strangers.push_back(st.st_uid);
        std::optional<std::string> target = ReadLink(path);
        if (!target || target->empty())
            return std::nullopt;
        if (target->front() != '/') {
            const size_t slash = path.rfind('/');
            target->insert(0,
                           slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
        }
        path = std::move(*target);
    }
    return std::nullopt; // a loop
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

// Who gets what the program creates in a folder: the user, or when root
// creates it in a folder another user owns, that user and their own group
// (the folder's when they have no entry in the user database).
struct NewOwner {
    bool give = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

NewOwner NewOwnerIn(const struct stat& folder) {
    NewOwner owner;
    if (geteuid() != 0 || folder.st_uid == 0)
        return owner;
    owner.give = true;
    owner.uid = folder.st_uid;
    const passwd* pw = getpwuid(folder.st_uid);
    owner.gid = pw ? pw->pw_gid : folder.st_gid;
    return owner;
}

// A short name for a file beside the settings file: it fits wherever that
// file's name fits.
std::string ShortTempName() {
    static std::mt19937 random(static_cast<unsigned>(getpid()) ^ std::random_device{}());
    char name[32];
    std::snprintf(name, sizeof name, ".belvano-%06x", static_cast<unsigned>(random() & 0xFFFFFF));
    return name;
}

// Gives an unnamed file (O_TMPFILE) a name in folder; false when it cannot.
bool LinkUnnamed(int fd, int folder, const std::string& name) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, proc, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Without /proc, root may still link the descriptor itself.
    return linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

enum class Outcome { Done, Failed, NoUnnamedFiles };

// One attempt at the replacement, with an unnamed temporary file or a named
// one.
Outcome Replace(const std::string& target, std::string_view bytes, bool unnamed) {
    const std::string folderPath = FolderOf(target);
    const std::string name = NameOf(target);
    const Fd folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderSt;
    if (folder.get() < 0 || fstat(folder.get(), &folderSt) != 0)
        return Outcome::Failed;

    struct stat old;
    const bool exists = fstatat(folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return Outcome::Failed;
    if (exists) {
        if (!S_ISREG(old.st_mode))
            return Outcome::Failed;
        // access() lets root through; the mode bits say whether the owner
        // meant the file to stay as it is.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return Outcome::Failed;
        // Another user's file in a folder of the user's own may be replaced,
        // as the system lets the user; the user's own read-only one may not.
        const bool mayWrite = faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) == 0;
        if (!mayWrite && (old.st_uid == geteuid() || folderSt.st_uid != geteuid()))
            return Outcome::Failed;
    }

    std::string tempName;
    int raw = -1;
    if (unnamed) {
        raw = openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (raw < 0)
            return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL
                       ? Outcome::NoUnnamedFiles
                       : Outcome::Failed;
    } else {
        for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
            tempName = ShortTempName();
            raw = openat(folder.get(), tempName.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (raw < 0 && errno != EEXIST)
                return Outcome::Failed;
        }
        if (raw < 0)
            return Outcome::Failed;
    }
    Fd file(raw);
    // Removes the named temporary file unless it was put in place.
    struct Cleanup {
        int folder;
        std::string* name;
        ~Cleanup() {
            if (!name->empty())
                unlinkat(folder, name->c_str(), 0);
        }
    } cleanup{folder.get(), &tempName};

    if (exists) {
        // Ownership only changes when we may (root); the mode always follows.
        if (fchown(file.get(), old.st_uid, old.st_gid) != 0) {
            // Not ours to give away: keep our own, which is fine for our file.
        }
        if (fchmod(file.get(), old.st_mode & 07777) != 0)
            return Outcome::Failed;
    } else {
        const NewOwner owner = NewOwnerIn(folderSt);
        if (owner.give && fchown(file.get(), owner.uid, owner.gid) != 0)
            return Outcome::Failed;
        if (fchmod(file.get(), 0666 & ~CurrentUmask()) != 0)
            return Outcome::Failed;
    }
    if (!WriteAll(file.get(), bytes) || fsync(file.get()) != 0)
        return Outcome::Failed;

    if (unnamed) {
        if (!exists && LinkUnnamed(file.get(), folder.get(), name)) {
            // In place; no name of its own ever existed.
        } else {
            // Replacing needs a name to rename from, for the moment between
            // the two calls.
            bool linked = false;
            for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
                tempName = ShortTempName();
                linked = LinkUnnamed(file.get(), folder.get(), tempName);
                if (!linked && errno != EEXIST) {
                    tempName.clear();
                    return Outcome::Failed;
                }
            }
            if (!linked) {
                tempName.clear();
                return Outcome::Failed;
            }
        }
    }
    if (!file.Close())
        return Outcome::Failed;
    if (!tempName.empty()) {
        if (renameat(folder.get(), tempName.c_str(), folder.get(), name.c_str()) != 0)
            return Outcome::Failed;
        tempName.clear();
    }
    // Make the new name durable; the new text is already in place, so a
    // failure here is not worth reporting.
    fsync(folder.get());
    return Outcome::Done;
}

} // namespace

FileRead ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    if (NamesNoFile(path))
        return FileRead::Unusable;
    // Opens without blocking (a FIFO would otherwise wait for a writer) and
    // reads only regular files of sane size.
    const Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT ? FileRead::Missing : FileRead::Unusable;
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_size) > kMaxSettingsFileSize)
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
        const ssize_t n = read(fd.get(), out.data() + done, out.size() - done);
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

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    if (NamesNoFile(path))
        return false;
    const std::optional<std::string> target = FollowLinks(path);
    if (!target)
        return false;
    Outcome outcome = Replace(*target, bytes, true);
    if (outcome == Outcome::NoUnnamedFiles)
        outcome = Replace(*target, bytes, false);
    return outcome == Outcome::Done;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa;
    struct stat sb;
    return !NamesNoFile(a) && !NamesNoFile(b) && stat(a.c_str(), &sa) == 0 &&
           stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool PathExists(const std::string& path) {
    struct stat st;
    if (NamesNoFile(path))
        return false;
    return lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

void CreateParentFolders(const std::string& path) {
    const size_t last = path.rfind('/');
    if (NamesNoFile(path) || last == std::string::npos || last == 0)
        return;
    for (size_t pos = path.find('/', 1); pos != std::string::npos && pos <= last;
         pos = path.find('/', pos + 1)) {
        const std::string folder = path.substr(0, pos);
        struct stat parent;
        if (stat(FolderOf(folder).c_str(), &parent) != 0)
            return;
        if (mkdir(folder.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return;
        }
        const NewOwner owner = NewOwnerIn(parent);
        if (owner.give) {
            // By descriptor: the folder's owner cannot swap in a link meanwhile.
            const Fd made(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (made.get() < 0 || fchown(made.get(), owner.uid, owner.gid) != 0)
                return;
        }
    }
}

bool ParentFolderWritable(const std::string& path) {
    if (NamesNoFile(path))
        return false;
    const std::string folder = FolderOf(path);
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           access(folder.c_str(), W_OK | X_OK) == 0;
}

#endif
