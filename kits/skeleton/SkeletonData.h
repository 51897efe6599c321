// The shared, read-only data of a 2D skeleton: bones, slots, skins, events and animations, read
// from the skeleton JSON format of docs/formats.md. Many skeletons and animation states share one
// data object.
//
// Animations here carry their duration and their event keys; bone and slot timelines are not part
// of the format (nothing is drawn), so posing stays at the setup pose.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SkeletonBoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone; -1 for the root
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
};

struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // shown in the setup pose; empty for none
};

struct SkeletonSkin {
    std::string name;
    // Slot index -> the attachment names this skin has for it.
    std::map<int, std::vector<std::string>> attachments;
    bool has(int slot, std::string_view attachment) const;
};

struct SkeletonEventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

// One firing of an event in an animation; the values default to the event's own.
struct SkeletonEventKey {
    float time = 0.0f;
    int event = 0;  // index into SkeletonData::events()
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0.0f;
    std::vector<SkeletonEventKey> events;  // by time; equal times in file order
};

class SkeletonData {
public:
    // Reads the JSON format. Bad data gives null, with the reason in error (when given) and in the
    // engine log, prefixed by the source name.
    static std::shared_ptr<const SkeletonData> parse(std::string_view json,
                                                     std::string_view sourceName = "skeleton",
                                                     std::string* error = nullptr);

    const std::string& name() const { return name_; }
    const std::vector<SkeletonBoneData>& bones() const { return bones_; }
    const std::vector<SkeletonSlotData>& slots() const { return slots_; }
    const std::vector<SkeletonSkin>& skins() const { return skins_; }
    const std::vector<SkeletonEventData>& events() const { return events_; }
    const std::vector<SkeletonAnimationData>& animations() const { return animations_; }

    // -1 or null when there is none of that name.
    int findBone(std::string_view name) const;
    int findSlot(std::string_view name) const;
    const SkeletonSkin* findSkin(std::string_view name) const;
    // The skin named "default", or null.
    const SkeletonSkin* defaultSkin() const;
    const SkeletonEventData* findEvent(std::string_view name) const;
    const SkeletonAnimationData* findAnimation(std::string_view name) const;

private:
    friend class SkeletonJsonReader;
    std::string name_;
    std::vector<SkeletonBoneData> bones_;
    std::vector<SkeletonSlotData> slots_;
    std::vector<SkeletonSkin> skins_;
    std::vector<SkeletonEventData> events_;
    std::vector<SkeletonAnimationData> animations_;
};
