/*
 * Keeps banks, event descriptions, instances and the mixers of buses and VCAs in tables keyed by
 * integer handles. Loading a bank fills the description and mixer tables; an instance is created
 * from a description, started, and then advanced by update(), which also drops released ones. The
 * mutex m_ guards these tables. State changes are queued by report() under a second mutex, cbm_,
 * and a detached thread runs the callbacks while holding neither. Where both mutexes are needed,
 * m_ is taken first.
 */
#include "kits/audio/AudioSystem.h"

#include <algorithm>

#include "engine/Engine.h"

namespace {
// A handle holds the kind in its top 4 bits, the generation in the next 12 and the slot in the low
// 16: make(2, 3, 5) gives 0x20030005. make() does not mask, so each part must already fit its
// field.
constexpr uint32_t kSlotBits = 16, kGenBits = 12;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1, kGenMask = (1u << kGenBits) - 1;
uint32_t kindOf(AudioHandle h) {
    return h >> (kSlotBits + kGenBits);
}
uint32_t slotOf(AudioHandle h) {
    return h & kSlotMask;
}
uint32_t genOf(AudioHandle h) {
    return (h >> kSlotBits) & kGenMask;
}
AudioHandle make(uint32_t kind, uint32_t gen, uint32_t slot) {
    return (kind << (kSlotBits + kGenBits)) | (gen << kSlotBits) | slot;
}
}  // namespace

// Holds m_ until the calling method returns, so it has to stand at function scope. Methods that
// clear an output handle do so before this line, so the handle is 0 even when the guard returns
// Internal.
#define AUDIO_GUARD()                     \
    std::lock_guard<std::mutex> lock(m_); \
    if (failing_) return AudioResult::Internal

AudioSystem& AudioSystem::instance() {
    // Never destroyed: its callback thread may still be running when statics go away.
    static AudioSystem* system = [] {
        auto* s = new AudioSystem();
        // Inside the static's initialiser, so the hook is registered once however many callers ask
        // for the instance.
        Engine::addResetHook([s] { s->reset(); });
        return s;
    }();
    return *system;
}

AudioSystem::AudioSystem() {
    // This use of the master bus is never given back by a bank, so the bus outlives every unload.
    declare(busesByPath_, kMasterBus, kBus);
    cbThread_ = std::thread([this] { callbackThread(); });
    cbThread_.detach();
}

// Reuses the most recently freed slot before growing the kind's table. Returns 0, which live()
// rejects, once all 65536 slots are taken. After construction, callers hold m_.
AudioHandle AudioSystem::allocate(Kind kind) {
    auto& slots = slots_[kind];
    auto& frees = freeSlots_[kind];
    uint32_t slot;
    if (!frees.empty()) {
        slot = frees.back();
        frees.pop_back();
    } else {
        if (slots.size() > kSlotMask) return 0;
        slot = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[slot].live = true;
    return make(kind, slots[slot].generation, slot);
}

void AudioSystem::free(AudioHandle h) {
    auto& s = slots_[kindOf(h)][slotOf(h)];
    s.live = false;
    // The new generation makes handles to the old occupant fail live() once the slot is reused.
    // After 4095 it goes back to 1, not 0.
    s.generation = s.generation == kGenMask ? 1 : s.generation + 1;
    freeSlots_[kindOf(h)].push_back(slotOf(h));
}

// Accepts any number: the slot is checked against the table before it is used as an index, and the
// generation exposes a handle whose slot has since been given to something else.
bool AudioSystem::live(AudioHandle h, Kind kind) const {
    if (h == 0 || kindOf(h) != kind) return false;
    const auto& slots = slots_[kind];
    return slotOf(h) < slots.size() && slots[slotOf(h)].live && slots[slotOf(h)].generation == genOf(h);
}

// The pointer leads into instances_, so use it only while m_ is held and before the instance is
// erased.
AudioSystem::Instance* AudioSystem::findInstance(AudioHandle h) {
    if (!live(h, kInstance)) return nullptr;
    auto it = instances_.find(h);
    return it == instances_.end() ? nullptr : &it->second;
}
const AudioSystem::Instance* AudioSystem::findInstance(AudioHandle h) const {
    return const_cast<AudioSystem*>(this)->findInstance(h);
}

// Banks may name the same bus or VCA, so an entry is shared and counted. Two banks listing one
// path get one handle with users at 2; unloading the first leaves 1, and the handle, volume and
// mute stay as they were.
void AudioSystem::declare(std::map<std::string, AudioHandle, std::less<>>& table, const std::string& path,
                          Kind kind) {
    auto it = table.find(path);
    if (it == table.end()) {
        AudioHandle h = allocate(kind);
        it = table.emplace(path, h).first;
        mixers_[h] = Mixer{};
    }
    ++mixers_[it->second].users;
}

void AudioSystem::undeclare(std::map<std::string, AudioHandle, std::less<>>& table, const std::string& path) {
    auto it = table.find(path);
    if (it == table.end()) return;
    if (--mixers_[it->second].users > 0) return;
    mixers_.erase(it->second);
    // The handle is read from the table entry, so the entry must be erased last.
    free(it->second);
    table.erase(it);
}

// --- Banks

AudioResult AudioSystem::loadBankMemory(std::string_view bytes, uint32_t, AudioHandle& bank,
                                        std::string* why) {
    bank = 0;
    // Parsing needs no shared state and runs before the lock, so a large bank does not hold up
    // update() or other callers.
    auto data = SoundBankFormat::Parse(bytes, why);
    AUDIO_GUARD();
    if (!data) return AudioResult::BadBank;
    // All paths are compared with the loaded ones before anything is allocated, so a bank refused
    // here leaves no entries behind.
    for (const auto& e : data->events)
        if (eventsByPath_.count(e.path)) {
            if (why) *why = "event " + e.path + " is already loaded";
            return AudioResult::BankLoaded;
        }
    AudioHandle b = allocate(kBank);
    if (b == 0) return AudioResult::Internal;
    Bank& rec = banks_[b];
    for (auto& e : data->events) {
        AudioHandle d = allocate(kDescription);
        // The path must be used as the key before the next line moves the event's strings away.
        eventsByPath_[e.path] = d;
        descriptions_[d] = Description{std::move(e), b};
        rec.descriptions.push_back(d);
    }
    // Declared before the lists are moved into the bank record, which keeps them so that unloading
    // gives back the same uses.
    for (const auto& p : data->buses) declare(busesByPath_, p, kBus);
    for (const auto& p : data->vcas) declare(vcasByPath_, p, kVca);
    rec.buses = std::move(data->buses);
    rec.vcas = std::move(data->vcas);
    bank = b;
    return AudioResult::Ok;
}

// Needs m_ held and a live bank. Instances go before their description, and shared buses and VCAs
// only lose this bank's use.
void AudioSystem::unloadLocked(AudioHandle b) {
    Bank& rec = banks_[b];
    for (AudioHandle d : rec.descriptions) {
        for (auto it = instances_.begin(); it != instances_.end();) {
            if (it->second.description == d) {
                // Stopping comes first because report() needs the instance's callback and mask.
                // The handle it queues may already be invalid when the callback runs.
                stopNow(it->first, it->second);
                free(it->first);
                it = instances_.erase(it);
            } else {
                ++it;
            }
        }
        // The key is read from the description, so this must precede the erase below.
        eventsByPath_.erase(descriptions_[d].info.path);
        descriptions_.erase(d);
        free(d);
    }
    for (const auto& p : rec.buses) undeclare(busesByPath_, p);
    for (const auto& p : rec.vcas) undeclare(vcasByPath_, p);
    banks_.erase(b);
    free(b);
}

AudioResult AudioSystem::unloadBank(AudioHandle bank) {
    AUDIO_GUARD();
    if (!live(bank, kBank)) return AudioResult::InvalidHandle;
    unloadLocked(bank);
    return AudioResult::Ok;
}

// Each pass erases the first bank and reads begin() afresh, so no iterator to an erased bank is
// used.
AudioResult AudioSystem::unloadAll() {
    AUDIO_GUARD();
    while (!banks_.empty()) unloadLocked(banks_.begin()->first);
    return AudioResult::Ok;
}

AudioResult AudioSystem::bankEventList(AudioHandle bank, std::vector<AudioHandle>& out) const {
    AUDIO_GUARD();
    if (!live(bank, kBank)) return AudioResult::InvalidHandle;
    out = banks_.at(bank).descriptions;
    return AudioResult::Ok;
}

size_t AudioSystem::bankCount() const {
    std::lock_guard<std::mutex> lock(m_);
    return banks_.size();
}

// --- Descriptions

AudioResult AudioSystem::getEvent(std::string_view path, AudioHandle& description) const {
    description = 0;
    AUDIO_GUARD();
    auto it = eventsByPath_.find(path);
    if (it == eventsByPath_.end()) return AudioResult::EventNotFound;
    description = it->second;
    return AudioResult::Ok;
}

AudioResult AudioSystem::descriptionPath(AudioHandle d, std::string& path) const {
    AUDIO_GUARD();
    if (!live(d, kDescription)) return AudioResult::InvalidHandle;
    path = descriptions_.at(d).info.path;
    return AudioResult::Ok;
}

AudioResult AudioSystem::descriptionLength(AudioHandle d, int32_t& ms) const {
    AUDIO_GUARD();
    if (!live(d, kDescription)) return AudioResult::InvalidHandle;
    // The stored length is unsigned; anything above INT32_MAX is capped so that it cannot turn
    // negative.
    ms = static_cast<int32_t>(std::min<uint32_t>(descriptions_.at(d).info.lengthMs, INT32_MAX));
    return AudioResult::Ok;
}

AudioResult AudioSystem::createInstance(AudioHandle d, AudioHandle& out) {
    out = 0;
    AUDIO_GUARD();
    if (!live(d, kDescription)) return AudioResult::InvalidHandle;
    AudioHandle h = allocate(kInstance);
    if (h == 0) return AudioResult::Internal;
    const SoundEventInfo& info = descriptions_.at(d).info;
    Instance inst;
    // The instance gets its own path, length and parameter ranges, so playing it and setting its
    // parameters need no look-up of the description.
    inst.description = d;
    inst.path = info.path;
    inst.lengthMs = info.lengthMs;
    for (const auto& p : info.parameters) {
        inst.parameters[p.name] = p.initial;
        inst.ranges[p.name] = p;
    }
    instances_.emplace(h, std::move(inst));
    out = h;
    return AudioResult::Ok;
}

// --- Instances

AudioResult AudioSystem::start(AudioHandle h) {
    AUDIO_GUARD();
    Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    // Restarting a sounding instance first reports the end of the old run. An instance still
    // Starting is not reported as stopped, and one started for the first time keeps a position set
    // beforehand.
    if (i->state == AudioPlayback::Stopped || i->state == AudioPlayback::Playing ||
        i->state == AudioPlayback::Stopping) {
        if (i->state != AudioPlayback::Stopped) report(h, *i, kCallbackStopped);
        i->timelineMs = 0;  // a restart begins at the start
    }
    i->state = AudioPlayback::Starting;
    // A bounded history, oldest dropped first. It stores the path too, so an entry still means
    // something after its instance is gone.
    if (started_.size() == kStartedKept) started_.pop_front();
    started_.push_back({h, i->path});
    return AudioResult::Ok;
}

void AudioSystem::stopNow(AudioHandle h, Instance& i) {
    // A run is reported as stopped once: an instance that never started, or has already ended, is
    // left alone.
    if (i.state == AudioPlayback::Created || i.state == AudioPlayback::Stopped) return;
    i.state = AudioPlayback::Stopped;
    report(h, i, kCallbackStopped);
}

AudioResult AudioSystem::stop(AudioHandle h, AudioStopMode mode) {
    AUDIO_GUARD();
    Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    // Only a Playing instance fades. A second AllowFadeout during the fade does nothing, so the
    // fade is not prolonged, while Immediate cuts it short.
    if (mode == AudioStopMode::AllowFadeout && i->state == AudioPlayback::Playing) {
        i->state = AudioPlayback::Stopping;
        i->fadeLeftMs = kFadeMs;
    } else if (i->state != AudioPlayback::Stopping || mode == AudioStopMode::Immediate) {
        stopNow(h, *i);  // a start not yet heard ends at once
    }
    return AudioResult::Ok;
}

AudioResult AudioSystem::release(AudioHandle h) {
    AUDIO_GUARD();
    Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    // Only marks the instance. update() erases it once it is Stopped or Created, so a playing
    // sound can be released at once and still runs to its end, with its handle valid until then.
    i->released = true;
    return AudioResult::Ok;
}

AudioResult AudioSystem::setVolume(AudioHandle h, float volume) {
    AUDIO_GUARD();
    Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    // Negative volumes become 0; there is no upper limit here.
    i->volume = std::max(0.0f, volume);
    return AudioResult::Ok;
}

AudioResult AudioSystem::getVolume(AudioHandle h, float& volume) const {
    AUDIO_GUARD();
    const Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    volume = i->volume;
    return AudioResult::Ok;
}

AudioResult AudioSystem::set3DAttributes(AudioHandle h, const Attributes3D& a) {
    AUDIO_GUARD();
    Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    i->attributes = a;
    return AudioResult::Ok;
}

AudioResult AudioSystem::get3DAttributes(AudioHandle h, Attributes3D& a) const {
    AUDIO_GUARD();
    const Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    a = i->attributes;
    return AudioResult::Ok;
}

AudioResult AudioSystem::setParameterByName(AudioHandle h, std::string_view name, float value, bool) {
    AUDIO_GUARD();
    Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    auto r = i->ranges.find(name);
    if (r == i->ranges.end()) return AudioResult::ParameterNotFound;
    // The value is held to the event's range: with 0 to 10, setting 12 stores 10, and
    // getParameterByName() returns 10. The key comes from the range entry because name is only a
    // view.
    i->parameters[r->first] = std::clamp(value, r->second.minimum, r->second.maximum);
    return AudioResult::Ok;
}

AudioResult AudioSystem::getParameterByName(AudioHandle h, std::string_view name, float& value) const {
    AUDIO_GUARD();
    const Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    auto p = i->parameters.find(name);
    if (p == i->parameters.end()) return AudioResult::ParameterNotFound;
    value = p->second;
    return AudioResult::Ok;
}

AudioResult AudioSystem::setCallback(AudioHandle h, AudioCallback callback, uint32_t mask) {
    AUDIO_GUARD();
    Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    // Callbacks already queued keep the function they were queued with. An empty callback silences
    // later reports.
    i->callback = std::move(callback);
    i->mask = mask;
    return AudioResult::Ok;
}

AudioResult AudioSystem::getDescription(AudioHandle h, AudioHandle& d) const {
    AUDIO_GUARD();
    const Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    d = i->description;
    return AudioResult::Ok;
}

AudioResult AudioSystem::setTimelinePosition(AudioHandle h, int32_t ms) {
    AUDIO_GUARD();
    Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    // A position beyond the length is accepted here; the next update() of a playing instance caps
    // it and stops the instance.
    i->timelineMs = std::max(0, ms);
    return AudioResult::Ok;
}

AudioResult AudioSystem::getTimelinePosition(AudioHandle h, int32_t& ms) const {
    AUDIO_GUARD();
    const Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    ms = static_cast<int32_t>(i->timelineMs);
    return AudioResult::Ok;
}

AudioResult AudioSystem::getPlaybackState(AudioHandle h, AudioPlayback& state) const {
    AUDIO_GUARD();
    const Instance* i = findInstance(h);
    if (!i) return AudioResult::InvalidHandle;
    state = i->state;
    return AudioResult::Ok;
}

bool AudioSystem::isValid(AudioHandle h) const {
    std::lock_guard<std::mutex> lock(m_);
    // The failure switch makes handles look invalid without touching the instances, so they are
    // valid again when it is turned off.
    return !failing_ && findInstance(h) != nullptr;
}

size_t AudioSystem::liveInstances() const {
    std::lock_guard<std::mutex> lock(m_);
    return instances_.size();
}

// --- Buses, groups, VCAs

AudioResult AudioSystem::getBus(std::string_view path, AudioHandle& bus) const {
    bus = 0;
    AUDIO_GUARD();
    auto it = busesByPath_.find(path);
    // An unknown bus path gives the same result code as an unknown event.
    if (it == busesByPath_.end()) return AudioResult::EventNotFound;
    bus = it->second;
    return AudioResult::Ok;
}

bool AudioSystem::busValid(AudioHandle bus) const {
    std::lock_guard<std::mutex> lock(m_);
    return !failing_ && live(bus, kBus);
}

// Declares mx, so use it once per method and after AUDIO_GUARD, as it reads shared tables. Buses
// and VCAs share mixers_ without clashing because the kind is part of the handle. The const_cast
// lets const getters and setters use the same macro.
#define MIXER(h, kind)                                     \
    if (!live(h, kind)) return AudioResult::InvalidHandle; \
    Mixer& mx = const_cast<Mixer&>(mixers_.at(h))

AudioResult AudioSystem::busSetVolume(AudioHandle bus, float volume) {
    AUDIO_GUARD();
    MIXER(bus, kBus);
    mx.volume = std::max(0.0f, volume);
    return AudioResult::Ok;
}
AudioResult AudioSystem::busGetVolume(AudioHandle bus, float& volume) const {
    AUDIO_GUARD();
    MIXER(bus, kBus);
    volume = mx.volume;
    return AudioResult::Ok;
}
AudioResult AudioSystem::busSetMute(AudioHandle bus, bool mute) {
    AUDIO_GUARD();
    MIXER(bus, kBus);
    mx.mute = mute;
    return AudioResult::Ok;
}
AudioResult AudioSystem::busGetMute(AudioHandle bus, bool& mute) const {
    AUDIO_GUARD();
    MIXER(bus, kBus);
    mute = mx.mute;
    return AudioResult::Ok;
}
AudioResult AudioSystem::busChannelGroup(AudioHandle bus, AudioHandle& group) const {
    group = 0;
    AUDIO_GUARD();
    if (!live(bus, kBus)) return AudioResult::InvalidHandle;
    // A group has no slot of its own: its handle is the bus's with another kind.
    // channelGroupVolume() turns it back, so the group becomes invalid together with its bus.
    group = make(kGroup, genOf(bus), slotOf(bus));
    return AudioResult::Ok;
}
AudioResult AudioSystem::channelGroupVolume(AudioHandle group, float& volume) const {
    AUDIO_GUARD();
    if (kindOf(group) != kGroup) return AudioResult::InvalidHandle;
    AudioHandle bus = make(kBus, genOf(group), slotOf(group));
    MIXER(bus, kBus);
    volume = mx.volume;
    return AudioResult::Ok;
}

AudioResult AudioSystem::getVCA(std::string_view path, AudioHandle& vca) const {
    vca = 0;
    AUDIO_GUARD();
    auto it = vcasByPath_.find(path);
    if (it == vcasByPath_.end()) return AudioResult::EventNotFound;
    vca = it->second;
    return AudioResult::Ok;
}
bool AudioSystem::vcaValid(AudioHandle vca) const {
    std::lock_guard<std::mutex> lock(m_);
    return !failing_ && live(vca, kVca);
}
AudioResult AudioSystem::vcaSetVolume(AudioHandle vca, float volume) {
    AUDIO_GUARD();
    MIXER(vca, kVca);
    mx.volume = std::max(0.0f, volume);
    return AudioResult::Ok;
}
AudioResult AudioSystem::vcaGetVolume(AudioHandle vca, float& volume) const {
    AUDIO_GUARD();
    MIXER(vca, kVca);
    volume = mx.volume;
    return AudioResult::Ok;
}

AudioResult AudioSystem::setListenerAttributes(int32_t listener, const Attributes3D& a) {
    AUDIO_GUARD();
    if (listener < 0 || listener > 7) return AudioResult::InvalidHandle;
    listeners_[listener] = a;
    return AudioResult::Ok;
}
AudioResult AudioSystem::getListenerAttributes(int32_t listener, Attributes3D& a) const {
    AUDIO_GUARD();
    if (listener < 0 || listener > 7) return AudioResult::InvalidHandle;
    auto it = listeners_.find(listener);
    // A listener that was never set reads as default attributes, not as an error.
    a = it == listeners_.end() ? Attributes3D{} : it->second;
    return AudioResult::Ok;
}

// --- Mixer step and callbacks

void AudioSystem::report(AudioHandle h, Instance& i, uint32_t type) {
    // Called with m_ held. It queues the callback instead of running it, because a callback that
    // called back into the system would block on m_.
    if (!i.callback || (i.mask & type) == 0) return;
    std::lock_guard<std::mutex> lock(cbm_);
    pending_.push_back({i.callback, type, h});
    // The callback thread and waitCallbacks() wait on the same condition variable, so all waiters
    // must be woken.
    cbcv_.notify_all();
}

void AudioSystem::update(float deltaSeconds) {
    std::lock_guard<std::mutex> lock(m_);
    // A negative step counts as 0, so time never runs backwards. A step of 0.016 s becomes 16 ms.
    const double ms = std::max(0.0, static_cast<double>(deltaSeconds) * 1000.0);
    for (auto it = instances_.begin(); it != instances_.end();) {
        AudioHandle h = it->first;
        Instance& i = it->second;
        switch (i.state) {
            case AudioPlayback::Starting:
                // The step that begins playback adds no time, so the position first moves on the
                // following update.
                i.state = AudioPlayback::Playing;
                report(h, i, kCallbackStarted);
                break;
            case AudioPlayback::Playing:
                i.timelineMs += ms;
                // With a length of 1000 and a position of 990, a 16 ms step reaches 1006, is set
                // back to 1000 and stops. A length of 0 means no end of its own: it plays until
                // stopped.
                if (i.lengthMs > 0 && i.timelineMs >= i.lengthMs) {
                    i.timelineMs = i.lengthMs;
                    stopNow(h, i);
                }
                break;
            case AudioPlayback::Stopping:
                i.timelineMs += ms;
                i.fadeLeftMs -= ms;
                // The fade ends early if the sound itself runs out first.
                if (i.fadeLeftMs <= 0 || (i.lengthMs > 0 && i.timelineMs >= i.lengthMs)) stopNow(h, i);
                break;
            default:
                break;
        }
        // Checked after the switch, so an instance that ended in this step is erased in the same
        // step, its stop already queued. One released without ever being started goes here too.
        if (i.released && (i.state == AudioPlayback::Stopped || i.state == AudioPlayback::Created)) {
            free(h);
            it = instances_.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioSystem::callbackThread() {
    std::unique_lock<std::mutex> lock(cbm_);
    for (;;) {
        // The predicate covers entries queued before the wait began and wake-ups meant for
        // waitCallbacks().
        cbcv_.wait(lock, [this] { return !pending_.empty(); });
        Pending p = std::move(pending_.front());
        pending_.pop_front();
        // The queue may already be empty while its last callback still runs; this flag tells
        // waitCallbacks() to keep waiting.
        cbBusy_ = true;
        // Without the lock, the callback may call the system, and report() can queue more entries
        // meanwhile. Callbacks run one at a time, in queue order.
        lock.unlock();
        p.callback(p.type, p.instance, nullptr);
        lock.lock();
        cbBusy_ = false;
        cbcv_.notify_all();
    }
}

// Must not be called from a callback, as cbBusy_ stays set until that callback returns, nor with
// m_ held, since a running callback may need it.
void AudioSystem::waitCallbacks() {
    std::unique_lock<std::mutex> lock(cbm_);
    cbcv_.wait(lock, [this] { return pending_.empty() && !cbBusy_; });
}

void AudioSystem::setFailing(bool failing) {
    std::lock_guard<std::mutex> lock(m_);
    // Guarded calls return Internal while this is set, but update() does not look at it, so
    // instances keep advancing.
    failing_ = failing;
}

std::deque<AudioSystem::Started> AudioSystem::startedEvents() const {
    std::lock_guard<std::mutex> lock(m_);
    // Returns a copy made under the lock, so the caller can walk it while further events start.
    return started_;
}

void AudioSystem::reset() {
    // Done before m_ is taken: a callback still running may itself be waiting for that mutex.
    waitCallbacks();
    std::lock_guard<std::mutex> lock(m_);
    failing_ = false;
    while (!banks_.empty()) unloadLocked(banks_.begin()->first);
    // Slots are freed rather than the slot tables cleared, so generations carry on and handles
    // from before the reset stay invalid.
    for (auto& [h, i] : instances_) free(h);
    instances_.clear();
    listeners_.clear();
    started_.clear();
    auto master = busesByPath_.find(kMasterBus);
    // The master bus survives the unload with its old settings, so volume and mute go back to
    // defaults here. Its one remaining user is the constructor's.
    if (master != busesByPath_.end()) mixers_[master->second] = Mixer{1.0f, false, 1};
    std::lock_guard<std::mutex> cb(cbm_);
    pending_.clear();  // the stops of the unload above: nobody is listening any more
}
