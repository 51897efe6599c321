#include "resources/FileInfoHandle.h"
#include "resources/DiskWrite.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

FileInfoHandle::FileInfoHandle(std::string file, ByteArray bytes, bool isWww)
    : m_File(std::move(file)), datas(std::move(bytes)), bWww(isWww) {
    TEMP_FILE_SUFFIX = ".part" + std::to_string(GetIndex(m_File));
}

FileInfoHandle::~FileInfoHandle() {
    if (m_worker.joinable()) m_worker.join();
}

uint32_t FileInfoHandle::GetIndex(const std::string& name) {
    return ++dicCache[name];
}

void FileInfoHandle::Dispose() {
    datas.reset();
    IsDone = false;
}

void FileInfoHandle::StartDownload() {
    if (m_worker.joinable()) m_worker.join();
    IsDone = false;
    error.clear();
    _tempFilePath = m_File + TEMP_FILE_SUFFIX;
    // The worker keeps its own reference to the bytes, so Dispose cannot pull them away mid-write.
    m_worker = std::thread([this, bytes = datas, file = m_File, temp = _tempFilePath] {
        std::string failure;
        std::error_code ec;
        auto slash = file.rfind('/');
        if (slash != std::string::npos && slash > 0) fs::create_directories(file.substr(0, slash), ec);
        fs::remove(temp, ec);
        if (!bytes) {
            // No bytes is a failed save, never an empty file over the target.
            failure = "no bytes to save to " + file;
        } else if (std::FILE* f = std::fopen(temp.c_str(), "wb")) {
            size_t n = bytes->size();
            bool ok = n == 0 || Saroq::DiskWrite::Write(bytes->data(), n, f) == n;
            int e = errno;
            if (std::fclose(f) != 0 && ok) {
                ok = false;
                e = errno;
            }
            if (!ok)
                failure =
                    "cannot write " + temp + ": " + std::error_code(e, std::generic_category()).message();
        } else {
            failure =
                "cannot create " + temp + ": " + std::error_code(errno, std::generic_category()).message();
        }
        if (failure.empty()) {
            if (fs::exists(temp, ec)) {
                fs::rename(temp, file, ec);
                if (ec) failure = "cannot move " + temp + ": " + ec.message();
            } else {
                failure = "File Not Exists";
            }
        }
        fs::remove(temp, ec);
        error = failure;
        IsDone.store(true, std::memory_order_release);
    });
}
