#include "kits/skeleton/SkeletonInstance.h"

void SkeletonInstance::build(std::shared_ptr<const SkeletonData> data, std::string_view skin,
                             std::string_view animation, bool loop) {
    reset();
    if (!data) return;
    data_ = std::move(data);
    skeleton_ = std::make_unique<Skeleton>(data_);
    state_ = std::make_unique<SkeletonAnimationState>(data_);
    if (!skin.empty()) skeleton_->setSkin(skin);
    if (!animation.empty()) state_->setAnimation(0, animation, loop);
}

void SkeletonInstance::reset() {
    // The state goes first and alone: a dispose listener may still read the skeleton.
    if (state_) state_->clearTracks();
    state_.reset();
    skeleton_.reset();
    data_.reset();
}
