/*
 * Replaces files by way of a temporary one: ReplaceFile fills it through Write, closes it and ends
 * in MoveOver, which does the rename. The filesystem calls take an error code, so their failures
 * come back as text.
 */
#include "engine/FileWrite.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace FileWrite {

namespace {
std::string ErrnoText(int e) {
    return std::error_code(e, std::generic_category()).message();
}
}  // namespace

size_t Write(const void* data, size_t count, std::FILE* f) {
    int64_t left = spaceLeftForTests.load();
    size_t fits = count;
    while (left >= 0) {
        fits = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(count)));
        // Space is claimed before writing, so parallel writers cannot share it; a lost exchange
        // reloads left and tries again. With 10 left and a count of 16, 10 bytes are written, 0
        // remain and errno becomes ENOSPC.
        if (spaceLeftForTests.compare_exchange_weak(left, left - static_cast<int64_t>(fits))) break;
    }
    const size_t n = fits == 0 ? 0 : std::fwrite(data, 1, fits, f);
    if (n < count && fits < count) errno = ENOSPC;
    return n;
}

std::string MoveOver(const std::string& temp, const std::string& target) {
    std::error_code ec;
    std::string error;
    if (!fs::exists(temp, ec)) {
        error = "File Not Exists";
    } else {
        fs::rename(temp, target, ec);  // replaces the target in one step
        if (ec) error = "cannot move " + temp + ": " + ec.message();
    }
    // The message is already built, so reusing ec here cannot spoil it.
    if (!error.empty()) fs::remove(temp, ec);
    return error;
}

std::string ReplaceFile(const std::string& target, const void* data, size_t size, std::string temp,
                        bool makeFolder) {
    if (temp.empty()) temp = target + ".part";
    std::error_code ec;
    if (makeFolder) {
        const fs::path dir = fs::path(target).parent_path();
        if (!dir.empty()) {
            fs::create_directories(dir, ec);
            // Checks the result itself, because create_directories also returns false for a folder
            // that already exists.
            if (!fs::is_directory(dir, ec))
                return "cannot create the folder " + dir.string() + (ec ? ": " + ec.message() : "");
        }
    }
    fs::remove(temp, ec);  // what a crash may have left
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return "cannot create " + temp + ": " + ErrnoText(errno);
    // Empty content skips the write but still yields an empty file.
    const bool written = size == 0 || Write(data, size, f) == size;
    // Saved now because fclose may change errno.
    const int writeErrno = errno;
    // fclose flushes buffered bytes, so a full disk may show only here.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        const std::string error = "cannot write " + temp + ": " + ErrnoText(written ? errno : writeErrno);
        fs::remove(temp, ec);
        return error;
    }
    return MoveOver(temp, target);
}

}  // namespace FileWrite
