/*
 * Rethrows each noted error internally to find its type and log text, and holds the first for a
 * later throw.
 */
#include "core/DeferredError.h"

#include <string>

#include "core/Logger.h"
#include "lua/LuaException.h"

void DeferredError::Note(std::exception_ptr e) noexcept {
    try {
        std::rethrow_exception(e);
    } catch (const LuaException& x) {
        Logger::LogError(std::string(where_) + ": " + x.LogText());
    } catch (const std::exception& x) {
        Logger::LogError(std::string(where_) + ": " + x.what());
    } catch (...) {
        Logger::LogError(std::string(where_) + ": unknown error");
    }
    if (!first_) first_ = std::move(e);
}

void DeferredError::Rethrow() {
    if (!first_) return;
    // Emptied before the throw, so a second call returns quietly and a later error can be kept.
    std::exception_ptr e = std::move(first_);
    first_ = nullptr;
    std::rethrow_exception(e);
}
