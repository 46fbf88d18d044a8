#pragma once
// What the settings layer needs of the file system, one implementation per
// system (filestore_posix.cpp, filestore_win32.cpp). Paths are UTF-8 text on
// Windows and the system's bytes elsewhere; a path holding a NUL names no file.
//
// Root may run the program with another user's HOME (sudo -E, a careless
// service) and so save into a folder that user owns, where the user can make
// any name a link, or swap names while the save runs. On Linux a save
// therefore never looks a path up twice. It walks the path itself from "/" (or
// the working folder), one name at a time, each opened with O_PATH|O_NOFOLLOW
// relative to the folder before, as systemd's chase() does; a link is read
// and followed by hand, and whoever could have chosen it (its owner, and the
// owner of the folder holding it, unless root or the user) must be able to
// write what it leads to, by fstat's owner and mode of the file (or of the
// folder a new file goes into). The old file is read, and the temporary file
// made, given its owner and mode and renamed into place, all through the one
// descriptor of the folder so reached. openat2() with RESOLVE_NO_SYMLINKS
// would refuse every link, where a user's own link to their settings elsewhere
// is to be followed; doing the save with the folder owner's identity would
// need that owner found before the walk that finds them, and per-thread
// identities the rest of the process does not expect. On Windows the store is
// the running user's own profile folder (the known folder, not a variable
// another user sets), so no one else lays it out; saves there go by path.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class FileRead { Read, Missing, Unusable };

// A settings file is a few lines; anything this big is not one, and reading it
// whole could exhaust memory.
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t{64} << 20;

// The whole file at path into out. Never hangs on special files: anything but
// a regular file (or a link to one) is Unusable, as is a file bigger than
// kMaxSettingsFileSize or one that cannot be read; Missing when nothing is
// there. On Linux the path is walked as a save walks it (above): a file
// reached through someone else's link that they could not read themselves is
// Unusable too, so nothing of it ends up in a file of theirs.
FileRead ReadWholeFile(const std::string& path, std::string& out);

// Replaces the file at path with bytes, all or nothing: the new bytes are
// written and flushed to disk beside the old file, then put in its place in
// one step, so a reader sees the old file or the new one, and a save killed at
// any moment leaves the old file (on Linux, nothing beside it either).
// - A link is followed and its target replaced, but only when whoever could
//   have chosen it (the link's owner and its folder's) is the user or root, or
//   could have written the target (or, for a file not yet there, created it).
// - The new file keeps the old one's permissions (and owner, where the system
//   lets us give it); a file created where another user owns the folder is
//   given to that user, as their own run would have made it (the folder's
//   group in a set-group-ID folder).
// - A file that is read-only (for root too), or one the user may not write
//   outside a folder of their own, is not replaced.
// - A link in a sticky folder all may write is followed only when it is the
//   user's own or the folder owner's, as the kernel's protected-symlinks rule.
// - Nothing is replaced in a folder marked append-only or immutable, nor a
//   file so marked: the temporary file could then never be renamed or removed.
// Returns false, leaving the old file and nothing else behind, on failure.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// What an edit makes of the file it is given (as ReadWholeFile would read it):
// the new bytes, or nullopt to leave the file as it is. It may throw; the
// exception then leaves EditFileAtomically and nothing is written.
using FileEdit =
    std::function<std::optional<std::string>(FileRead state, const std::string& content)>;

enum class EditOutcome { Replaced, Unchanged, Failed };

// Reads the file at path, hands it to edit and replaces it with the result as
// ReplaceFileAtomically does; the file read and the file replaced are found by
// one lookup of the path, so what is read is never another file than the one
// replaced (on Linux; Windows looks the path up for each).
EditOutcome EditFileAtomically(const std::string& path, const FileEdit& edit);

// Whether two paths name the same file (links followed): device and inode,
// or on Windows volume and file index. False when either cannot be examined.
bool SameFile(const std::string& a, const std::string& b);

// Whether anything is at path, links not followed: a dangling link counts, and
// so does what cannot be examined; only "no such file" (or a path naming no
// file) gives false.
bool PathExists(const std::string& path);

// Creates the missing folders above path, private to their owner: the user,
// or the owner of the folder they are created in (with its group when it is
// set-group-ID). None is made where a link led that its chooser could not have
// made it (see ReplaceFileAtomically). Failures are left to the write that
// follows, which reports them.
void CreateParentFolders(const std::string& path);

// Whether the folder holding path exists and the user may create files in it;
// also true when someone else's link leads the path where they may not write,
// so that the save that follows is refused and reported rather than skipped.
bool ParentFolderWritable(const std::string& path);
