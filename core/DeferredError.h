#pragma once
// Steps that must all run even when one of them raises (a record given back to its pool, every
// unit of a list destroyed): each error is logged where it happens, and the first one is thrown
// again by Rethrow() once every step has run, so the operation still ends with the error but
// nothing it should have cleaned up is left behind.
#include <exception>
#include <utility>

class DeferredError {
public:
    // `where` names the operation in the log line; a literal or another text that outlives this.
    explicit DeferredError(const char* where) : where_(where) {}
    DeferredError(const DeferredError&) = delete;
    DeferredError& operator=(const DeferredError&) = delete;

    template <class F>
    void Run(F&& step) noexcept {
        try {
            std::forward<F>(step)();
        } catch (...) {
            Note(std::current_exception());
        }
    }
    // Logs the error and keeps it when it is the first.
    void Note(std::exception_ptr e) noexcept;
    bool HasError() const { return first_ != nullptr; }
    void Rethrow();

private:
    const char* where_;
    std::exception_ptr first_;
};
