#pragma once
// Whole-file writes that never leave half a file: the bytes go to a fresh
// temporary file in the same folder, are flushed to the disk, and only then
// replace the target by rename (atomic within one file system). If anything
// fails on the way, the target is untouched and the temporary file removed.
//
// Every file the game creates is opened without following a symlink and
// closed on exec, and temporaries are created exclusively: a name planted in
// the folder beforehand is never written through.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// False with a human-readable reason in *error when the file was not replaced.
// An existing target that is not a regular file (a device, a folder, a pipe)
// is refused, never replaced.
bool WriteFileAtomically(const std::string& path, const std::string& contents, std::string* error = nullptr);
// The same with the contents in parts, written one after the other: a large
// body need not be copied behind its header first.
bool WriteFileAtomically(const std::string& path, std::initializer_list<std::string_view> parts,
                         std::string* error = nullptr);

// Reads a whole file; false when it does not exist or cannot be read.
bool ReadWholeFile(const std::string& path, std::string& contents);

// open(2) for a file the game creates or appends to: O_NOFOLLOW and O_CLOEXEC
// are always added. -1 with errno set on failure.
int OpenCreatedFile(const std::string& path, int flags, unsigned mode = 0600);

// The temporaries WriteFileAtomically leaves when its process is killed in
// the middle of a write ("<name>.tmp-<pid>-<n>" beside `path`) whose process
// is gone: removed. Returns how many went.
int RemoveStaleTemporaries(const std::string& path);

// True when `path` is absent or names a regular file (through symlinks):
// somewhere a whole-file write may go.
bool IsNewPathOrRegularFile(const std::string& path);

}  // namespace engine
