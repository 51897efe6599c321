/*
 * Holds the four folder paths in one shared struct that the setters fill and the getters read.
 */
#include "engine/DevicePaths.h"

namespace {
struct Paths {
    std::string streaming, persistent, cache, log;
};
// Created on first use, so it is ready even for calls made during static initialisation.
Paths& paths() {
    static Paths p;
    return p;
}
}  // namespace

const std::string& DevicePaths::streaming() {
    return paths().streaming;
}
const std::string& DevicePaths::persistent() {
    return paths().persistent;
}
const std::string& DevicePaths::temporaryCache() {
    return paths().cache;
}
const std::string& DevicePaths::log() {
    return paths().log;
}
void DevicePaths::setStreaming(std::string path) {
    paths().streaming = std::move(path);
}
void DevicePaths::setPersistent(std::string path) {
    paths().persistent = std::move(path);
}
void DevicePaths::setTemporaryCache(std::string path) {
    paths().cache = std::move(path);
}
void DevicePaths::setLog(std::string path) {
    paths().log = std::move(path);
}
// Empties all four; references handed out earlier stay valid and read the new values.
void DevicePaths::reset() {
    paths() = Paths{};
}
