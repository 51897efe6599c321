#pragma once
// Id-keyed table that keeps its records in insertion order (callers walk it in the order the
// scripts handed the records over) and hands out stable pointers to them.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

template <class V>
class DataTable {
public:
    using Entry = std::pair<int32_t, std::unique_ptr<V>>;

    V* Find(int32_t id) const {
        if (entries_.size() <= kLinear) {
            for (const Entry& e : entries_)
                if (e.first == id) return e.second.get();
            return nullptr;
        }
        auto it = index_.find(id);
        return it == index_.end() ? nullptr : it->second;
    }
    bool Contains(int32_t id) const { return Find(id) != nullptr; }

    // Adds the record unless the id is present; returns the stored record, or null when the id
    // was taken (the new record is then dropped).
    V* TryAdd(int32_t id, V&& value) { return TryAdd(id, std::make_unique<V>(std::move(value))); }
    V* TryAdd(int32_t id, std::unique_ptr<V> value) {
        if (!value || Contains(id)) return nullptr;
        entries_.emplace_back(id, std::move(value));
        V* p = entries_.back().second.get();
        if (entries_.size() > kLinear) {
            if (index_.empty()) {
                index_.reserve(entries_.size() * 2);
                for (const Entry& e : entries_) index_.emplace(e.first, e.second.get());
            } else {
                index_.emplace(id, p);
            }
        }
        return p;
    }

    // Finds or creates the record of `id` (default-constructed).
    V& GetOrAdd(int32_t id) {
        if (V* v = Find(id)) return *v;
        return *TryAdd(id, V{});
    }

    void Clear() {
        entries_.clear();
        index_.clear();
    }
    void Reserve(size_t n) { entries_.reserve(n); }
    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    // Insertion order.
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    static constexpr size_t kLinear = 8;  // small inner tables (levels, skins) skip the hash
    std::vector<Entry> entries_;
    std::unordered_map<int32_t, V*> index_;
};
