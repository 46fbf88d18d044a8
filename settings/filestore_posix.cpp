#include "settings/filestore.h"

#if !defined(_WIN32)

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <grp.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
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
    bool Close() { return close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// Whether user uid may read or write (bits: the owner's S_IRUSR or S_IWUSR) a
// file of this status, by its mode bits (the user's groups from the user
// database; none when the user has no entry).
bool UserMay(uid_t uid, const struct stat& st, mode_t ownerBit) {
    if (uid == 0)
        return true;
    if (st.st_uid == uid)
        return (st.st_mode & ownerBit) != 0;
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
    return (st.st_mode & (inGroup ? ownerBit >> 3 : ownerBit >> 6)) != 0;
}

// The names of a path, without empty and "." ones.
std::deque<std::string> NamesOf(std::string_view path) {
    std::deque<std::string> names;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (!name.empty() && name != ".")
            names.emplace_back(name);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return names;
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

int OpenPath(int folder, const char* name) {
    return openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

// A path walked one name at a time, each folder opened relative to the last
// and held open, so that what is checked is what is used. Links are read and
// followed here rather than by the kernel, noting who could have chosen where
// they lead: the link's owner and the owner of the folder holding it (who can
// rename anything in it), unless that is root or the user.
struct Walk {
    Fd folder;                     // the folder reached so far
    std::deque<std::string> names; // still to walk; the last names the file
    std::vector<uid_t> choosers;   // others who chose a link on the way
    int links = 0;
};

enum class Reached { File, MissingFolder, Refused, Failed };

// "/" for a walk of names from there. A plain folder right under "/" is
// root's, as everything named there is: starting in it (its name taken off
// names) is walking through it. Opened by its full name, it is also the
// folder an emulator that shows a sysroot as "/" (qemu-user's -L) leaves as
// it is. A link there is walked as any other.
Fd OpenRoot(std::deque<std::string>& names) {
    if (names.size() > 1 && names.front() != "..") {
        const std::string top = "/" + names.front();
        Fd folder(open(top.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.get() >= 0) {
            names.pop_front();
            return folder;
        }
    }
    return Fd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

std::optional<Walk> StartWalk(const std::string& path) {
    if (NamesNoFile(path) || path.back() == '/')
        return std::nullopt;
    Walk walk;
    walk.names = NamesOf(path);
    if (walk.names.empty() || walk.names.back() == "..")
        return std::nullopt;
    walk.folder = path.front() == '/' ? OpenRoot(walk.names)
                                      : Fd(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (walk.folder.get() < 0)
        return std::nullopt;
    return walk;
}

void AddChooser(Walk& walk, uid_t uid) {
    if (uid != 0 && uid != geteuid() &&
        std::find(walk.choosers.begin(), walk.choosers.end(), uid) == walk.choosers.end())
        walk.choosers.push_back(uid);
}

// Walks until one name is left, the file's, with walk.folder its folder; a
// link at that name is followed too. MissingFolder leaves walk.folder at the
// deepest folder there is and the missing one first in walk.names.
Reached WalkOn(Walk& walk) {
    while (!walk.names.empty()) {
        const std::string& name = walk.names.front();
        const bool last = walk.names.size() == 1;
        Fd next(OpenPath(walk.folder.get(), name.c_str()));
        struct stat st;
        if (next.get() < 0) {
            if (errno == ENOENT)
                return last ? Reached::File : Reached::MissingFolder;
            return Reached::Failed;
        }
        if (fstat(next.get(), &st) != 0)
            return Reached::Failed;
        if (S_ISLNK(st.st_mode)) {
            struct stat folder;
            if (++walk.links > 40 || fstat(walk.folder.get(), &folder) != 0)
                return Reached::Failed;
            // As the kernel's protected-symlinks rule: in a sticky folder all
            // may write, only the user's links and the folder owner's.
            if ((folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
                st.st_uid != geteuid() && st.st_uid != folder.st_uid)
                return Reached::Refused;
            AddChooser(walk, st.st_uid);
            AddChooser(walk, folder.st_uid);
            const std::optional<std::string> target = LinkText(next.get());
            if (!target || target->empty())
                return Reached::Failed;
            std::deque<std::string> names = NamesOf(*target);
            // A link naming a folder cannot stand for the file.
            if (last && (names.empty() || names.back() == ".." || target->back() == '/'))
                return Reached::Failed;
            walk.names.pop_front();
            walk.names.insert(walk.names.begin(), names.begin(), names.end());
            if (target->front() == '/') {
                walk.folder = OpenRoot(walk.names);
                if (walk.folder.get() < 0)
                    return Reached::Failed;
            }
            continue;
        }
        if (last)
            return Reached::File;
        if (!S_ISDIR(st.st_mode))
            return Reached::Failed;
        walk.folder = std::move(next);
        walk.names.pop_front();
    }
    return Reached::Failed;
}

// Whether everyone who chose a link on the way could have written a file of
// this status (the file replaced, or the folder a new one goes into), or read
// it: no one makes this program write where they could not, nor read for them
// what they could not.
bool ChoosersMay(const Walk& walk, const struct stat& st, mode_t ownerBit) {
    return std::all_of(walk.choosers.begin(), walk.choosers.end(),
                       [&](uid_t uid) { return UserMay(uid, st, ownerBit); });
}

bool ChoosersMayWrite(const Walk& walk, const struct stat& st) {
    return ChoosersMay(walk, st, S_IWUSR);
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
// creates it in a folder another user owns, that user and the group their own
// run would give it: the folder's in a set-group-ID folder, else their own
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
    const passwd* pw = (folder.st_mode & S_ISGID) != 0 ? nullptr : getpwuid(folder.st_uid);
    owner.gid = pw ? pw->pw_gid : folder.st_gid;
    return owner;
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

// The file at the end of a walk, as read through its folder's descriptor.
struct Found {
    FileRead state = FileRead::Missing;
    std::string content;
    bool exists = false;
    struct stat st {};
    Fd fd; // open for reading, when it could be
};

FileRead ReadOpen(int fd, const struct stat& st, std::string& out) {
    if (!S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > kMaxSettingsFileSize)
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

// Never follows a link: one that appeared since the walk is no file to read.
// Opens without blocking (a FIFO would otherwise wait for a writer).
Found FindFile(int folder, const std::string& name) {
    Found found;
    found.fd =
        Fd(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (found.fd.get() < 0) {
        if (errno == ENOENT)
            return found;
        found.state = FileRead::Unusable;
        found.exists = fstatat(folder, name.c_str(), &found.st, AT_SYMLINK_NOFOLLOW) == 0;
        return found;
    }
    found.exists = true;
    if (fstat(found.fd.get(), &found.st) != 0)
        found.state = FileRead::Unusable;
    else
        found.state = ReadOpen(found.fd.get(), found.st, found.content);
    return found;
}

enum class Outcome { Done, Failed, NoUnnamedFiles };

// One attempt at replacing name in folder (O_PATH) with bytes, with an unnamed
// temporary file or a named one, made in that same folder.
Outcome Replace(int folder, const std::string& name, const Found& old, std::string_view bytes,
                bool unnamed) {
    struct stat folderSt;
    if (fstat(folder, &folderSt) != 0)
        return Outcome::Failed;
    // "." of the folder held is that folder: no one can swap it.
    const Fd opened(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (KeepsItsNames(opened.get()) || (old.exists && KeepsItsNames(old.fd.get())))
        return Outcome::Failed;

    const bool exists = old.exists;
    if (exists) {
        if (!S_ISREG(old.st.st_mode))
            return Outcome::Failed;
        // access() lets root through; the mode bits say whether the owner
        // meant the file to stay as it is.
        if ((old.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return Outcome::Failed;
        // Another user's file in a folder of the user's own may be replaced,
        // as the system lets the user; the user's own read-only one may not.
        const bool mayWrite = faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0;
        if (!mayWrite && (old.st.st_uid == geteuid() || folderSt.st_uid != geteuid()))
            return Outcome::Failed;
    }

    std::string tempName;
    int raw = -1;
    if (unnamed) {
        raw = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (raw < 0)
            return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL
                       ? Outcome::NoUnnamedFiles
                       : Outcome::Failed;
    } else {
        for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
            tempName = ShortTempName();
            raw = openat(folder, tempName.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (raw < 0 && errno != EEXIST)
                return Outcome::Failed;
        }
        if (raw < 0)
            return Outcome::Failed;
    }
    Fd file(raw);
    // Removes the named temporary file unless it was put in place; should
    // that fail too, the save still reports its failure.
    struct Cleanup {
        int folder;
        std::string* name;
        ~Cleanup() {
            if (!name->empty())
                unlinkat(folder, name->c_str(), 0);
        }
    } cleanup{folder, &tempName};

    if (exists) {
        // Ownership only changes when we may (root); the mode always follows.
        if (fchown(file.get(), old.st.st_uid, old.st.st_gid) != 0) {
            // Not ours to give away: keep our own, which is fine for our file.
        }
        if (fchmod(file.get(), old.st.st_mode & 07777) != 0)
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
        if (!exists && LinkUnnamed(file.get(), folder, name)) {
            // In place; no name of its own ever existed.
        } else {
            // Replacing needs a name to rename from, for the moment between
            // the two calls.
            bool linked = false;
            for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
                tempName = ShortTempName();
                linked = LinkUnnamed(file.get(), folder, tempName);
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
        if (renameat(folder, tempName.c_str(), folder, name.c_str()) != 0)
            return Outcome::Failed;
        tempName.clear();
    }
    // Make the new name durable; the new text is already in place, so a
    // failure here is not worth reporting.
    if (opened.get() >= 0)
        fsync(opened.get());
    return Outcome::Done;
}

} // namespace

FileRead ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    std::optional<Walk> walk = StartWalk(path);
    if (!walk)
        return FileRead::Unusable;
    switch (WalkOn(*walk)) {
    case Reached::File:
        break;
    case Reached::MissingFolder:
        return FileRead::Missing;
    default:
        return FileRead::Unusable;
    }
    Found found = FindFile(walk->folder.get(), walk->names.front());
    if (found.state == FileRead::Read && !ChoosersMay(*walk, found.st, S_IRUSR))
        return FileRead::Unusable;
    out = std::move(found.content);
    return found.state;
}

EditOutcome EditFileAtomically(const std::string& path, const FileEdit& edit) {
    std::optional<Walk> walk = StartWalk(path);
    if (!walk || WalkOn(*walk) != Reached::File)
        return EditOutcome::Failed;
    const std::string& name = walk->names.front();
    const Found old = FindFile(walk->folder.get(), name);
    const std::optional<std::string> bytes = edit(old.state, old.content);
    if (!bytes)
        return EditOutcome::Unchanged;
    struct stat folder;
    if (fstat(walk->folder.get(), &folder) != 0 ||
        !ChoosersMayWrite(*walk, old.exists ? old.st : folder))
        return EditOutcome::Failed;
    Outcome outcome = Replace(walk->folder.get(), name, old, *bytes, true);
    if (outcome == Outcome::NoUnnamedFiles)
        outcome = Replace(walk->folder.get(), name, old, *bytes, false);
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
    struct stat st;
    if (NamesNoFile(path))
        return false;
    return lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

void CreateParentFolders(const std::string& path) {
    std::optional<Walk> walk = StartWalk(path);
    if (!walk)
        return;
    for (int made = 0; made < 256 && WalkOn(*walk) == Reached::MissingFolder; ++made) {
        const std::string& name = walk->names.front();
        struct stat parent;
        if (name == ".." || fstat(walk->folder.get(), &parent) != 0 ||
            !ChoosersMayWrite(*walk, parent))
            return;
        if (mkdirat(walk->folder.get(), name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue; // made meanwhile: walk into it
            return;
        }
        const NewOwner owner = NewOwnerIn(parent);
        if (owner.give) {
            // By descriptor: the folder's owner cannot swap in a link meanwhile.
            const Fd made(openat(walk->folder.get(), name.c_str(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (made.get() < 0 || fchown(made.get(), owner.uid, owner.gid) != 0)
                return;
        }
    }
}

bool ParentFolderWritable(const std::string& path) {
    std::optional<Walk> walk = StartWalk(path);
    if (!walk)
        return false;
    const Reached reached = WalkOn(*walk);
    if (reached == Reached::Refused)
        return true;
    struct stat folder;
    if (reached == Reached::Failed || fstat(walk->folder.get(), &folder) != 0)
        return false;
    // A store someone else's link led away to a place they may not write (or
    // a link refused) is one whose save is to be refused and reported, not
    // taken for none.
    if (!ChoosersMayWrite(*walk, folder))
        return true;
    return reached == Reached::File &&
           faccessat(walk->folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
}

#endif
