/*
 * Holds the skin and the shown attachment names of one skeleton over shared data. The names lie in
 * slot order, so the index from findSlot picks the entry directly. Construction and a successful
 * setSkin refill them from the setup pose, which discards names set by hand.
 */
#include "kits/skeleton/Skeleton.h"

#include "engine/EngineLog.h"

namespace {
// Gives the getters that return references something lasting to refer to when there is no name.
const std::string kEmpty;
}

// The data must not be null, as it is read at once.
Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    skin_ = data_->defaultSkin();
    setSlotsToSetupPose();
}

bool Skeleton::setSkin(std::string_view name) {
    const SkeletonSkin* s = name.empty() ? data_->defaultSkin() : data_->findSkin(name);
    if (!s && !name.empty()) {
        EngineLog::error("skeleton \"" + data_->name() + "\": no skin \"" + std::string(name) + "\"");
        return false;
    }
    skin_ = s;
    setSlotsToSetupPose();
    return true;
}

const std::string& Skeleton::skinName() const {
    return skin_ ? skin_->name : kEmpty;
}

const std::string& Skeleton::attachment(std::string_view slot) const {
    int i = data_->findSlot(slot);
    return i < 0 ? kEmpty : attachments_[static_cast<size_t>(i)];
}

bool Skeleton::setAttachment(std::string_view slot, std::string_view attachment) {
    int i = data_->findSlot(slot);
    if (i < 0) {
        EngineLog::error("skeleton \"" + data_->name() + "\": no slot \"" + std::string(slot) + "\"");
        return false;
    }
    if (!attachment.empty()) {
        const SkeletonSkin* def = data_->defaultSkin();
        // The default skin backs up the current one, so a skin need not repeat attachments the
        // default already has.
        if (!(skin_ && skin_->has(i, attachment)) && !(def && def->has(i, attachment))) {
            EngineLog::error("skeleton \"" + data_->name() + "\": slot \"" + std::string(slot) +
                             "\" has no attachment \"" + std::string(attachment) + "\" in its skins");
            return false;
        }
    }
    attachments_[static_cast<size_t>(i)] = std::string(attachment);
    return true;
}

void Skeleton::setSlotsToSetupPose() {
    attachments_.clear();
    for (const SkeletonSlotData& s : data_->slots()) attachments_.push_back(s.attachment);
}
