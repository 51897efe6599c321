/*
 * Collects the cost of each manager step through a callback that Start puts on the frame hub, and
 * turns it into per-frame lists. Add sums the steps of the running frame; EndFrame moves those
 * sums into the history and clears them; Print reads only that history. EndFrame has to run after
 * each frame, or the costs of two frames merge into one entry.
 */
#include "app/FrameReport.h"

#include <algorithm>
#include <cmath>

#include "core/GlobalUpdateManager.h"

void FrameReport::Start() {
    started_ = true;
    Saroq::GlobalUpdateManager::stepCost = [this](std::string_view manager, int64_t nanos) {
        Add(manager, nanos);
    };
}

void FrameReport::Stop() {
    if (!started_) return;
    started_ = false;
    Saroq::GlobalUpdateManager::stepCost = nullptr;
}

void FrameReport::Add(std::string_view manager, int64_t nanos) {
    auto it = current_.find(manager);
    if (it == current_.end()) {
        it = current_.emplace(std::string(manager), 0).first;
        // current_ is emptied after a frame while order_ keeps its names, so a known manager comes
        // through here again and must not be listed twice.
        if (std::find(order_.begin(), order_.end(), manager) == order_.end()) order_.emplace_back(manager);
    }
    it->second += nanos;
    stepped_ = true;
}

void FrameReport::EndFrame() {
    if (!stepped_) return;
    int64_t total = 0;
    // A manager that did not step in this frame cost nothing in it.
    for (const std::string& m : order_) {
        auto it = current_.find(m);
        const int64_t cost = it == current_.end() ? 0 : it->second;
        total += cost;
        auto& list = perFrame_[m];
        // A manager first seen late had cost nothing in the frames before.
        list.resize(totals_.size(), 0);
        list.push_back(cost);
    }
    // Appended after the loop, because the padding above relies on totals_.size() being the number
    // of earlier frames.
    totals_.push_back(total);
    current_.clear();
    stepped_ = false;
}

int64_t FrameReport::Percentile(std::vector<int64_t> costs, double p) {
    if (costs.empty()) return 0;
    // Five costs: p = 50 gives ceil(2.5) = rank 3, index 2; p = 99 gives ceil(4.95) = rank 5,
    // index 4.
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(costs.size())));
    const size_t at = std::min(costs.size() - 1, rank == 0 ? 0 : rank - 1);
    std::nth_element(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(at), costs.end());
    return costs[at];
}

void FrameReport::Print(std::FILE* to) const {
    if (totals_.empty()) {
        std::fprintf(to, "  frame report      no frame updated the managers\n");
        return;
    }
    std::fprintf(to,
                 "  frame report      native cost per frame over %zu frames (median / 99th percentile, ms;"
                 " LuaManager includes the scripts)\n",
                 totals_.size());
    auto line = [&](const std::string& name, const std::vector<int64_t>& costs) {
        std::fprintf(to, "    %-28s %8.3f / %8.3f\n", name.c_str(),
                     static_cast<double>(Percentile(costs, 50)) / 1e6,
                     static_cast<double>(Percentile(costs, 99)) / 1e6);
    };
    line("all managers", totals_);
    for (const std::string& m : order_) {
        auto it = perFrame_.find(m);
        if (it != perFrame_.end()) line(m, it->second);
    }
}
