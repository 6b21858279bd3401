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

// The most a file of the game's own is read to, unless its reader says more.
constexpr size_t kDefaultReadLimit = 64u << 10;

// The one way the game opens a file in its folders, to read, write or append:
// O_NOFOLLOW (a planted link is refused), O_NONBLOCK (a pipe or a device never
// blocks the open) and O_CLOEXEC are always added, and fstat must find a
// regular file before the descriptor is handed out (then made blocking
// again). -1 with errno set on failure, EINVAL for a file that is not a
// regular one (DescribeOpenFailure says which kind).
int OpenCreatedFile(const std::string& path, int flags, unsigned mode = 0600);

// Why OpenCreatedFile failed on `path`, in words ("is a pipe", "is a link",
// "is a folder", the system's text otherwise), for a warning.
std::string DescribeOpenFailure(const std::string& path, int error);

enum class ReadOutcome {
    Read,     // the whole file is in `contents`
    Absent,   // no such file: a first run
    Refused,  // not a regular file, a link, larger than the limit, or unreadable
};
// Reads a file of the game's own through OpenCreatedFile, at most maxBytes
// (a larger one is refused unread). The reason for a refusal in *why.
ReadOutcome ReadOwnFile(const std::string& path, std::string& contents, size_t maxBytes = kDefaultReadLimit,
                        std::string* why = nullptr);

// The same for a file of the game's own that has a default: true when read;
// on a refusal a warning is logged (the file is left where it is) and the
// caller goes on with its default.
bool ReadWholeFile(const std::string& path, std::string& contents, size_t maxBytes = kDefaultReadLimit);

// A file of the system's (a machine id): links are followed, but the rest
// holds as for our own: no blocking open, a regular file, at most maxBytes.
bool ReadSystemFile(const std::string& path, std::string& contents, size_t maxBytes = kDefaultReadLimit);

// How old an atomic write's temporary must be before it is removed even when
// the process its name gives is alive: pids are reused (and pid 1 is always
// there), and no write of ours takes this long.
constexpr int kStaleTemporarySeconds = 60;

// The temporaries WriteFileAtomically leaves when its process is killed in
// the middle of a write ("<name>.tmp-<pid>-<n>" beside `path`): removed when
// they are regular files of this user and their process is gone or they are
// older than kStaleTemporarySeconds. Returns how many went.
int RemoveStaleTemporaries(const std::string& path);
// The same for every file's temporaries in a folder (not below it).
int RemoveStaleTemporariesIn(const std::string& folder);

// True when `path` is absent or names a regular file (through symlinks):
// somewhere a whole-file write may go.
bool IsNewPathOrRegularFile(const std::string& path);

}  // namespace engine
