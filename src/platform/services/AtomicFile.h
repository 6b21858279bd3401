#pragma once
// Whole-file writes that never leave half a file: the bytes go to a fresh
// temporary file in the same folder, are flushed to the disk, and only then
// replace the target by rename (atomic within one file system). If anything
// fails on the way, the target is untouched and the temporary file removed.
#include <string>

namespace engine {

// False with a human-readable reason in *error when the file was not replaced.
bool WriteFileAtomically(const std::string& path, const std::string& contents, std::string* error = nullptr);

// Reads a whole file; false when it does not exist or cannot be read.
bool ReadWholeFile(const std::string& path, std::string& contents);

}  // namespace engine
