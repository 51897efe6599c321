// A skeleton and its animation state made from one data object: what the skeleton components
// hold. Empty until it is given data.
#pragma once

#include <memory>
#include <string_view>

#include "kits/skeleton/Skeleton.h"
#include "kits/skeleton/SkeletonAnimationState.h"

class SkeletonInstance {
public:
    SkeletonInstance() = default;
    ~SkeletonInstance() { reset(); }
    SkeletonInstance(const SkeletonInstance&) = delete;
    SkeletonInstance& operator=(const SkeletonInstance&) = delete;

    // Builds a new skeleton and state (clearing the old state first, so its entries are disposed),
    // takes the skin (empty: the default one) and, when animation is not empty, plays it on
    // track 0. Null data leaves it empty. A missing skin or animation is logged and skipped.
    void build(std::shared_ptr<const SkeletonData> data, std::string_view skin, std::string_view animation,
               bool loop);
    // Clears the tracks (their entries are ended and disposed) and drops everything.
    void reset();

    bool empty() const { return !state_; }
    Skeleton* skeleton() const { return skeleton_.get(); }
    SkeletonAnimationState* state() const { return state_.get(); }
    const std::shared_ptr<const SkeletonData>& data() const { return data_; }

    void update(float delta) {
        if (state_) state_->update(delta);
    }

private:
    std::shared_ptr<const SkeletonData> data_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<SkeletonAnimationState> state_;
};
