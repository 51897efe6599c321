#include "net/NetIo.h"

#include <asio.hpp>
#include <thread>

namespace {
struct IoThread {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{asio::make_work_guard(io)};
    std::thread thread{[this] { io.run(); }};
};
}  // namespace

asio::io_context& NetIo::Context() {
    // Never destroyed: completions may still be pending for sockets of singletons that outlive
    // static destruction.
    static IoThread* t = new IoThread();
    return t->io;
}
