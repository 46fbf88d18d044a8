#pragma once
// What the settings layer needs of the file system, one implementation per
// system (filestore_posix.cpp, filestore_win32.cpp). Paths are UTF-8 text on
// Windows and the system's bytes elsewhere; a path holding a NUL names no file.

#include <string>
#include <string_view>

enum class FileRead { Read, Missing, Unusable };

// A settings file is a few lines; anything this big is not one, and reading it
// whole could exhaust memory.
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t{64} << 20;

// The whole file at path into out. Never hangs on special files: anything but
// a regular file (or a link to one) is Unusable, as is a file bigger than
// kMaxSettingsFileSize or one that cannot be read; Missing when nothing is
// there.
FileRead ReadWholeFile(const std::string& path, std::string& out);

// Replaces the file at path with bytes, all or nothing: the new bytes are
// written and flushed to disk beside the old file, then put in its place in
// one step, so a reader sees the old file or the new one, and a save killed at
// any moment leaves the old file (on Linux, nothing beside it either).
// - A link is followed and its target replaced, but only when the link is the
//   user's own or root's, or its owner could have written the target.
// - The new file keeps the old one's permissions (and owner, where the system
//   lets us give it); a file created where another user owns the folder is
//   given to that user, as their own run would have made it.
// - A file that is read-only (for root too), or one the user may not write
//   outside a folder of their own, is not replaced.
// Returns false, leaving the old file and nothing else behind, on failure.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Whether two paths name the same file (links followed): device and inode,
// or on Windows volume and file index. False when either cannot be examined.
bool SameFile(const std::string& a, const std::string& b);

// Whether anything is at path, links not followed: a dangling link counts, and
// so does what cannot be examined; only "no such file" (or a path naming no
// file) gives false.
bool PathExists(const std::string& path);

// Creates the missing folders above path, private to their owner: the user,
// or the owner of the folder they are created in. Failures are left to the
// write that follows, which reports them.
void CreateParentFolders(const std::string& path);

// Whether the folder holding path exists and the user may create files in it.
bool ParentFolderWritable(const std::string& path);
