#pragma once
// The I/O context on which connects and sends complete. One completion thread for the whole
// process, started on first use and kept for the whole run.
namespace asio {
class io_context;
}

class NetIo {
public:
    static asio::io_context& Context();
};
