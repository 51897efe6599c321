#pragma once
// Writing a file so that no reader ever sees it half-written: the bytes go to a temporary file
// beside the target, which replaces the target in one rename only once every byte is written and
// the file closed. Whatever fails (no folder, no rights, a full disk) removes the temporary file
// and leaves the target as it was; a temporary file left by a crash between the steps is simply
// replaced by the next write.
//
// Every file write of the program goes through Write below, which is also where tests give the
// disk a size, so that full-disk paths run on every machine.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

namespace FileWrite {

// Bytes the disk still takes; negative: no limit (the normal case). Tests only.
inline std::atomic<int64_t> spaceLeftForTests{-1};

// As std::fwrite of `count` bytes; past the test limit it writes what fits and fails with ENOSPC.
size_t Write(const void* data, size_t count, std::FILE* f);

// Writes the bytes to `temp` (the target + ".part" when empty), then moves it over `target`,
// making the target's folder first when asked. Answers "" on success, else what failed.
std::string ReplaceFile(const std::string& target, const void* data, size_t size, std::string temp = {},
                        bool makeFolder = true);

// The last step alone, for writers that stream into their temporary file: moves a complete,
// closed `temp` over `target`; on failure removes `temp`. Answers "" on success, else what failed.
std::string MoveOver(const std::string& temp, const std::string& target);

}  // namespace FileWrite
