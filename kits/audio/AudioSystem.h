// The audio system the sound manager plays through: banks loaded from memory (SoundBankFormat),
// event descriptions by path, instances, buses, VCAs and the 3D listener. Headless: nothing is
// mixed or heard; instances keep their state, advance their timeline in `update` and end at their
// event's length. A start takes effect at the next update; a stop that allows fade-out ends
// kFadeMs later.
//
// Handles are 31-bit (kind, generation, slot), never 0, so they survive being narrowed to a
// signed 32-bit id and widened back; a freed handle stays invalid until its slot's generation
// wraps (4095 reuses). A released instance frees itself once it has stopped.
//
// Instance callbacks (started 8, stopped 32) run on the system's own callback thread, never
// inside the caller's call; `waitCallbacks` blocks until every reported callback has run.
// Calls may come from any thread (one lock).
//
// Loading a bank that declares an event path another loaded bank already has is refused
// (kBankLoaded): a path names one event at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Vector3.h"
#include "kits/audio/SoundBankFormat.h"

using AudioHandle = uint32_t;

enum class AudioResult : int32_t {
    Ok = 0,
    InvalidHandle,
    BadBank,
    BankLoaded,
    EventNotFound,
    ParameterNotFound,
    Internal,  // the system was made to fail (tests)
};

enum class AudioStopMode : int32_t { AllowFadeout = 0, Immediate = 1 };
enum class AudioPlayback : int32_t { Created, Starting, Playing, Stopping, Stopped };

struct Attributes3D {
    Vector3 position{0, 0, 0};
    Vector3 velocity{0, 0, 0};
    Vector3 forward{0, 0, 1};
    Vector3 up{0, 1, 0};
};

using AudioCallback = std::function<int32_t(uint32_t type, AudioHandle instance, void* parameters)>;

class AudioSystem {
public:
    static constexpr uint32_t kCallbackStarted = 8;
    static constexpr uint32_t kCallbackStopped = 32;
    static constexpr uint32_t kFadeMs = 250;
    static constexpr size_t kStartedKept = 256;
    static constexpr const char* kMasterBus = "bus:/";

    // The program's one system (installed on first use; `Engine::reset` empties it).
    static AudioSystem& instance();

    // --- Banks
    AudioResult loadBankMemory(std::string_view bytes, uint32_t flags, AudioHandle& bank,
                               std::string* why = nullptr);
    // Its instances stop at once (their stopped callbacks still come) and are freed.
    AudioResult unloadBank(AudioHandle bank);
    AudioResult unloadAll();
    AudioResult bankEventList(AudioHandle bank, std::vector<AudioHandle>& descriptions) const;
    size_t bankCount() const;

    // --- Event descriptions
    AudioResult getEvent(std::string_view path, AudioHandle& description) const;
    AudioResult descriptionPath(AudioHandle description, std::string& path) const;
    AudioResult descriptionLength(AudioHandle description, int32_t& ms) const;
    AudioResult createInstance(AudioHandle description, AudioHandle& instance);

    // --- Instances
    AudioResult start(AudioHandle instance);
    AudioResult stop(AudioHandle instance, AudioStopMode mode);
    AudioResult release(AudioHandle instance);
    AudioResult setVolume(AudioHandle instance, float volume);
    AudioResult getVolume(AudioHandle instance, float& volume) const;
    AudioResult set3DAttributes(AudioHandle instance, const Attributes3D& attributes);
    AudioResult get3DAttributes(AudioHandle instance, Attributes3D& attributes) const;
    // Clamped to the parameter's range; ignoreSeekSpeed is kept for callers (no seek is modelled).
    AudioResult setParameterByName(AudioHandle instance, std::string_view name, float value,
                                   bool ignoreSeekSpeed);
    AudioResult getParameterByName(AudioHandle instance, std::string_view name, float& value) const;
    AudioResult setCallback(AudioHandle instance, AudioCallback callback, uint32_t mask);
    AudioResult getDescription(AudioHandle instance, AudioHandle& description) const;
    AudioResult setTimelinePosition(AudioHandle instance, int32_t ms);
    AudioResult getTimelinePosition(AudioHandle instance, int32_t& ms) const;
    AudioResult getPlaybackState(AudioHandle instance, AudioPlayback& state) const;
    bool isValid(AudioHandle instance) const;
    size_t liveInstances() const;

    // --- Mixing: buses and VCAs exist while a bank that declares them is loaded (the master bus
    // always). A channel group is a bus's mixer output.
    AudioResult getBus(std::string_view path, AudioHandle& bus) const;
    bool busValid(AudioHandle bus) const;
    AudioResult busSetVolume(AudioHandle bus, float volume);
    AudioResult busGetVolume(AudioHandle bus, float& volume) const;
    AudioResult busSetMute(AudioHandle bus, bool mute);
    AudioResult busGetMute(AudioHandle bus, bool& mute) const;
    AudioResult busChannelGroup(AudioHandle bus, AudioHandle& group) const;
    AudioResult channelGroupVolume(AudioHandle group, float& volume) const;
    AudioResult getVCA(std::string_view path, AudioHandle& vca) const;
    bool vcaValid(AudioHandle vca) const;
    AudioResult vcaSetVolume(AudioHandle vca, float volume);
    AudioResult vcaGetVolume(AudioHandle vca, float& volume) const;

    // --- Listener
    AudioResult setListenerAttributes(int32_t listener, const Attributes3D& attributes);
    AudioResult getListenerAttributes(int32_t listener, Attributes3D& attributes) const;

    // --- The mixer step (once per frame): starts, timelines, fades, ends, frees.
    void update(float deltaSeconds);
    void waitCallbacks();

    // --- Tests and the demo
    struct Started {
        AudioHandle instance;
        std::string path;
    };
    void setFailing(bool failing);              // every call answers Internal
    std::deque<Started> startedEvents() const;  // the last kStartedKept starts, oldest first
    void reset();

private:
    enum Kind : uint32_t { kBank = 1, kDescription, kInstance, kBus, kVca, kGroup };
    struct Description {
        SoundEventInfo info;
        AudioHandle bank = 0;
    };
    struct Bank {
        std::vector<AudioHandle> descriptions;
        std::vector<std::string> buses, vcas;
    };
    struct Instance {
        AudioHandle description = 0;
        std::string path;
        uint32_t lengthMs = 0;
        AudioPlayback state = AudioPlayback::Created;
        bool released = false;
        float volume = 1.0f;
        double timelineMs = 0;
        double fadeLeftMs = 0;
        Attributes3D attributes;
        std::map<std::string, float, std::less<>> parameters;
        std::map<std::string, SoundParameterInfo, std::less<>> ranges;
        AudioCallback callback;
        uint32_t mask = 0;
    };
    struct Mixer {
        float volume = 1.0f;
        bool mute = false;
        int users = 0;  // banks that declare it
    };
    struct Slot {
        uint32_t generation = 1;
        bool live = false;
    };
    struct Pending {
        AudioCallback callback;
        uint32_t type;
        AudioHandle instance;
    };

    AudioSystem();
    AudioHandle allocate(Kind kind);
    void free(AudioHandle h);
    bool live(AudioHandle h, Kind kind) const;
    Instance* findInstance(AudioHandle h);
    const Instance* findInstance(AudioHandle h) const;
    void report(AudioHandle h, Instance& inst, uint32_t type);
    void stopNow(AudioHandle h, Instance& inst);
    void declare(std::map<std::string, AudioHandle, std::less<>>& table, const std::string& path, Kind kind);
    void undeclare(std::map<std::string, AudioHandle, std::less<>>& table, const std::string& path);
    void unloadLocked(AudioHandle bank);
    void callbackThread();

    mutable std::mutex m_;
    bool failing_ = false;
    std::vector<Slot> slots_[8];
    std::vector<uint32_t> freeSlots_[8];
    std::map<AudioHandle, Bank> banks_;
    std::map<AudioHandle, Description> descriptions_;
    std::map<std::string, AudioHandle, std::less<>> eventsByPath_;
    std::map<AudioHandle, Instance> instances_;
    std::map<std::string, AudioHandle, std::less<>> busesByPath_, vcasByPath_;
    std::map<AudioHandle, Mixer> mixers_;  // buses and VCAs
    std::map<int32_t, Attributes3D> listeners_;
    std::deque<Started> started_;

    std::mutex cbm_;
    std::condition_variable cbcv_;
    std::deque<Pending> pending_;
    bool cbBusy_ = false;
    std::thread cbThread_;
};
