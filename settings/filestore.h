#pragma once
// What the settings layer needs of the file system, one implementation per
// system (filestore_posix.cpp, filestore_win32.cpp). Paths are UTF-8 text on
// Windows and the system's bytes elsewhere; a path holding a NUL names no file.
//
// In a space another user owns (root run with their HOME), every call below
// acts as that user on Linux, through one held descriptor of the file's
// folder: docs/settings-security.md tells the design and why. On Windows the
// store is the running user's own profile folder, so saves there go by path.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class FileRead { Read, Missing, Unusable };

// A settings file is a few lines; anything this big is not one, and reading it
// whole could exhaust memory.
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t{64} << 20;

// The whole file at path into out. Only a regular file (or a link to one) is
// ever opened: anything else is Unusable without being opened, as is a file
// bigger than kMaxSettingsFileSize or one that cannot be read (by the user
// whose space it is: above); Missing when nothing is there.
FileRead ReadWholeFile(const std::string& path, std::string& out);

// Replaces the file at path with bytes, all or nothing: the new bytes are
// written and flushed to disk beside the old file, then put in its place in
// one step, so a reader sees the old file or the new one, and a save killed at
// any moment leaves the old file (on Linux, nothing beside it either).
// - A link is followed and its target replaced.
// - The new file keeps the old one's permissions, never its set-user-ID or
//   set-group-ID bits (and its owner, where the system lets us give it).
// - A file no one may write, or the user's own without its owner's write
//   bit, is not replaced (by root either).
// - Nothing is replaced in a folder marked append-only or immutable, nor a
//   file so marked: the temporary file could then never be renamed or removed.
// - On Linux a temporary file a killed save left is removed by the next save
//   in that folder.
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

// Creates the missing folders above path, private to the user who makes them
// (on Linux the user whose space it is, as above). Failures are left to the
// write that follows, which reports them.
void CreateParentFolders(const std::string& path);
