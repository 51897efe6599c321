#pragma once
// The I/O context on which connects and sends complete. One completion thread for the whole
// process, started on first use; the quit path stops and joins it (Shutdown), after the sockets
// were closed and their receive threads joined. A later use starts it again.
#include <functional>

namespace asio {
class io_context;
}

class NetIo {
public:
    // The context, with its thread running (started again after a Shutdown).
    static asio::io_context& Context();
    // Queues work on the I/O thread when it runs; returns false (and drops the work) when it
    // does not, so nothing restarts the thread behind the quit path.
    static bool PostIfRunning(std::function<void()> work);
    // Stops the thread and joins it. Completions still pending are not run; the sockets they
    // belonged to have been closed already. Not from the I/O thread itself.
    static void Shutdown();
    static bool Running();
};
