#pragma once
// A first-in first-out queue on one circular buffer. Unlike a deque, which takes and frees a
// block every few elements as a steady stream passes through, it keeps its storage: once it has
// grown to the largest backlog seen, pushing and popping allocate nothing. Growth doubles.
#include <cassert>
#include <cstddef>
#include <memory>
#include <utility>

template <class T>
class RingQueue {
public:
    RingQueue() = default;
    RingQueue(const RingQueue&) = delete;
    RingQueue& operator=(const RingQueue&) = delete;
    RingQueue(RingQueue&& o) noexcept
        : buf_(std::move(o.buf_)),
          cap_(std::exchange(o.cap_, 0)),
          head_(std::exchange(o.head_, 0)),
          size_(std::exchange(o.size_, 0)) {}
    RingQueue& operator=(RingQueue&& o) noexcept {
        if (this != &o) {
            buf_ = std::move(o.buf_);
            cap_ = std::exchange(o.cap_, 0);
            head_ = std::exchange(o.head_, 0);
            size_ = std::exchange(o.size_, 0);
        }
        return *this;
    }

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    size_t capacity() const { return cap_; }

    void push_back(T value) {
        if (size_ == cap_) Grow();
        buf_[(head_ + size_) % cap_] = std::move(value);
        ++size_;
    }
    T& front() {
        assert(size_ != 0);
        return buf_[head_];
    }
    // The popped slot is reset to an empty value, so that what it held (shared buffers, decoded
    // messages) is released now and not when the slot is next overwritten.
    void pop_front() {
        assert(size_ != 0);
        buf_[head_] = T{};
        head_ = (head_ + 1) % cap_;
        --size_;
    }
    void clear() {
        while (size_ != 0) pop_front();
        head_ = 0;
    }

private:
    void Grow() {
        const size_t cap = cap_ == 0 ? 16 : cap_ * 2;
        auto buf = std::make_unique<T[]>(cap);
        for (size_t i = 0; i < size_; ++i) buf[i] = std::move(buf_[(head_ + i) % cap_]);
        buf_ = std::move(buf);
        cap_ = cap;
        head_ = 0;
    }

    std::unique_ptr<T[]> buf_;
    size_t cap_ = 0;
    size_t head_ = 0;
    size_t size_ = 0;
};
