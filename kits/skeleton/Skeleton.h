// One skeleton made from shared data: its skin and the attachment each slot shows. Bones stay at
// the setup pose (the data carries no bone timelines).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kits/skeleton/SkeletonData.h"

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }

    // The skin by name; an empty name takes the default skin (or none). A missing skin is
    // refused (logged) and the current one kept. Slots show their setup attachments again.
    bool setSkin(std::string_view name);
    const SkeletonSkin* skin() const { return skin_; }
    const std::string& skinName() const;

    // The attachment a slot shows; empty for none or a slot that does not exist.
    const std::string& attachment(std::string_view slot) const;
    // Shows an attachment the current or the default skin has for the slot (empty hides it).
    // Refused (logged) for a missing slot or attachment.
    bool setAttachment(std::string_view slot, std::string_view attachment);
    // Every slot back to its setup attachment.
    void setSlotsToSetupPose();

private:
    std::shared_ptr<const SkeletonData> data_;
    const SkeletonSkin* skin_ = nullptr;
    std::vector<std::string> attachments_;  // per slot
};
