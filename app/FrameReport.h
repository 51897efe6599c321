#pragma once
// The client's --frame-report: the native cost of every frame the frame hub updated its managers
// in, per manager and in all, kept per frame and reported as median and 99th percentile.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class FrameReport {
public:
    // Starts timing the frame hub's manager steps (until Stop or the report's end).
    void Start();
    void Stop();
    ~FrameReport() { Stop(); }

    // Closes the frame that just ran: its costs join the report when a manager step ran in it.
    void EndFrame();
    // Summary lines: "frame report ..." and one line per manager, in the hub's order.
    void Print(std::FILE* to) const;

    // Nearest-rank percentile (0 < p <= 100) of costs; 0 for none.
    static int64_t Percentile(std::vector<int64_t> costs, double p);

private:
    void Add(std::string_view manager, int64_t nanos);

    std::vector<std::string> order_;                                     // managers, first seen first
    std::map<std::string, std::vector<int64_t>, std::less<>> perFrame_;  // manager -> cost per frame
    std::vector<int64_t> totals_;                                        // all managers, per frame
    std::map<std::string, int64_t, std::less<>> current_;
    bool stepped_ = false;
    bool started_ = false;
};
