/*
 * Tracks the timing and live count of a particle system in cohorts, groups of particles that die
 * together. Each frame, or a simulate() call, hands its seconds to advance(), which ages the
 * cohorts, waits out the start delay and walks the cycle in short spans. For each span emitSpan()
 * works out counts from the rate and the bursts, and addParticles() stores them within the
 * maximum. A new run has to begin through play(), which resets the cycle time, the carried
 * fraction and the delay.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/EngineLog.h"
#include "engine/MathUtil.h"
#include "engine/Time.h"

// ---- Main module checks ----

void ParticleMainModule::setDuration(float seconds) {
    if (std::isnan(seconds)) {
        EngineLog::error("particle system duration NaN is refused");
        return;
    }
    // The lower limit stays above zero because lifetimeNow() and emitSpan() divide by the
    // duration, and advance() moves on by it each cycle.
    duration_ = MathUtil::clamp(seconds, 0.05f, 100000.0f);
}

void ParticleMainModule::setMaxParticles(int n) {
    if (n < 0) {
        EngineLog::error("particle system maximum " + std::to_string(n) +
                         " is refused; it must not be negative");
        return;
    }
    // Lowering the maximum below the live count removes nothing; addParticles() then finds no room
    // until enough particles have died.
    maxParticles_ = n;
}

void ParticleMainModule::setSimulationSpeed(float s) {
    // The negated comparison also catches NaN. Zero is accepted and freezes the system, since
    // advance() returns at once for 0 seconds.
    if (!(s >= 0.0f) || !std::isfinite(s)) {
        EngineLog::error("particle system simulation speed must be a finite number >= 0; refused");
        return;
    }
    simulationSpeed_ = s;
}

// ---- System ----

ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o),
      main_(o.main_),
      emission_(o.emission_),
      shape_(o.shape_),
      textureSheet_(o.textureSheet_),
      rotation_(o.rotation_),
      size_(o.size_),
      force_(o.force_),
      color_(o.color_) {}

// The state must not become zero, as xorshift would then stay at zero; the | 1u in the seed
// prevents that, which leaves zero free to mean not seeded yet.
float ParticleSystem::random() {
    // xorshift32, seeded from the creation sequence on first use.
    if (randomState_ == 0) randomState_ = static_cast<uint32_t>(sequence() * 2654435761u) | 1u;
    randomState_ ^= randomState_ << 13;
    randomState_ ^= randomState_ >> 17;
    randomState_ ^= randomState_ << 5;
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, below 1.
    return static_cast<float>(randomState_ >> 8) / 16777216.0f;
}

int ParticleSystem::particleCount() const {
    int n = 0;
    for (const Cohort& c : cohorts_) n += c.count;
    return n;
}

float ParticleSystem::lifetimeNow() const {
    const ParticleCurve& life = main_.startLifetime;
    // During emitSpan() time_ is still the start of the span, because advance() moves it
    // afterwards; a lifetime curve is read there.
    if (life.mode() == ParticleCurveMode::Curve) return life.evaluate(time_ / main_.duration());
    return life.maxValue();
}

void ParticleSystem::addParticles(int count) {
    if (count <= 0) return;
    const int room = main_.maxParticles() - particleCount();
    const int n = std::min(count, room);
    const float life = lifetimeNow();
    if (n <= 0 || !(life > 0.0f)) return;
    if (!cohorts_.empty() && cohorts_.back().lifeLeft == life)
        cohorts_.back().count += n;
    else
        cohorts_.push_back({n, life});
}

void ParticleSystem::play() {
    if (state_ == ParticlePlayState::Playing) return;
    if (state_ == ParticlePlayState::Paused) {
        state_ = ParticlePlayState::Playing;
        return;
    }
    // Particles left from an earlier run are kept; they go on ageing and take up room under the
    // maximum.
    state_ = ParticlePlayState::Playing;
    emitting_ = true;
    time_ = 0.0f;
    rateCarry_ = 0.0;
    delayLeft_ = std::max(0.0f, main_.startDelay.evaluate(0.0f, random()));
    if (std::isnan(delayLeft_)) delayLeft_ = 0.0f;
}

void ParticleSystem::stop(bool clearParticles) {
    state_ = ParticlePlayState::Stopped;
    emitting_ = false;
    delayLeft_ = 0.0f;
    if (clearParticles) clear();
}

void ParticleSystem::pause() {
    if (state_ == ParticlePlayState::Playing) state_ = ParticlePlayState::Paused;
}

void ParticleSystem::clear() {
    cohorts_.clear();
}

void ParticleSystem::emit(int count) {
    addParticles(count);
}

void ParticleSystem::simulate(float seconds, bool restart) {
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
        EngineLog::error("particle system simulate needs a finite time >= 0; nothing ran");
        return;
    }
    // Stopping comes before play(), which would otherwise just resume a paused system or ignore a
    // playing one, without resetting the cycle time.
    if (restart) {
        clear();
        stop();
    }
    if (state_ != ParticlePlayState::Playing) {
        const bool resume = state_ == ParticlePlayState::Paused;
        play();
        if (resume) state_ = ParticlePlayState::Playing;
    }
    advance(seconds);
    if (state_ == ParticlePlayState::Playing) state_ = ParticlePlayState::Paused;
}

void ParticleSystem::onEnabled() {
    if (main_.playOnAwake && state_ != ParticlePlayState::Playing) play();
}

void ParticleSystem::onFrame() {
    advance(Time::deltaTime() * main_.simulationSpeed());
}

void ParticleSystem::emitSpan(float from, float to) {
    if (!emission_.enabled || !(to > from)) return;
    const float duration = main_.duration();
    const double rate = emission_.rateOverTime.evaluate((from + to) * 0.5f / duration, random());
    if (rate > 0.0) {
        // At a rate of 10, spans of 0.016 seconds add 0.16 each; the seventh brings the carry to
        // 1.12, so one particle is emitted and 0.12 stays.
        rateCarry_ += rate * static_cast<double>(to - from);
        const double whole = std::floor(rateCarry_);
        rateCarry_ -= whole;
        addParticles(static_cast<int>(std::min(whole, 1e9)));
    }
    for (const ParticleBurst& b : emission_.bursts) {
        // Fire k (k >= 0) happens at b.time + k * interval; the same rounding on both sides of a
        // span boundary makes each fire fall in exactly one span.
        const double interval = std::max(static_cast<double>(b.repeatInterval), 0.0001);
        // Finds the fires with from <= time + k * interval < to. With time 0 and interval 0.5, the
        // span 0 to 1 gives first 0 and last 1; the fire at 1 second is left to the next span.
        const double first = std::max(0.0, std::ceil((from - b.time) / interval));
        double last = std::ceil((to - b.time) / interval) - 1.0;
        if (b.cycleCount > 0) last = std::min(last, static_cast<double>(b.cycleCount) - 1.0);
        if (last < first) continue;
        const float each = b.count.evaluate(from / duration, random());
        // Counts round to the nearest whole number, halves up: 0.4 fires nothing, 2.5 gives 3.
        if (!(each >= 0.5f)) continue;
        const double total = (last - first + 1.0) * std::floor(static_cast<double>(each) + 0.5);
        addParticles(static_cast<int>(std::min(total, 1e9)));
    }
}

void ParticleSystem::advance(float seconds) {
    // A stopped system passes this test, so particles left after stop() still age and die.
    if (!(seconds > 0.0f) || state_ == ParticlePlayState::Paused) return;
    // The live particles age first; each step's particles die together.
    for (Cohort& c : cohorts_) c.lifeLeft -= seconds;
    cohorts_.erase(
        std::remove_if(cohorts_.begin(), cohorts_.end(), [](const Cohort& c) { return c.lifeLeft <= 0.0f; }),
        cohorts_.end());
    if (state_ == ParticlePlayState::Playing && emitting_) {
        float dt = seconds;
        if (delayLeft_ > 0.0f) {
            const float wait = std::min(delayLeft_, dt);
            delayLeft_ -= wait;
            dt -= wait;
        }
        const float duration = main_.duration();
        // Cycles that end longer than a lifetime before the step's end leave nothing alive.
        const float longest = std::max(main_.startLifetime.maxValue(), 0.0f);
        if (main_.loop && dt > 2.0f * duration + longest) {
            // Whole cycles are skipped, so the phase within the cycle stays.
            const double rest = std::fmod(static_cast<double>(dt) - longest, static_cast<double>(duration));
            // With a duration of 5, a longest life of 5 and a step of 103, rest is 3 and dt
            // becomes 13: 90 seconds, 18 whole cycles, are dropped.
            dt = static_cast<float>(longest + duration + rest);
        }
        // Long steps run in pieces (at most about a thousand), so that what was emitted early in
        // the step has aged by the time the step ends.
        const float piece = std::max(0.1f, dt / 1000.0f);
        while (dt > 0.0f && emitting_) {
            const float toEnd = duration - time_;
            const float want = std::min(dt, piece);
            // A span is cut at the cycle's end, so none straddles two cycles and burst times count
            // from 0 again.
            const bool reachesEnd = want >= toEnd;
            const float step = reachesEnd ? toEnd : want;
            const size_t before = cohorts_.size();
            emitSpan(time_, time_ + step);
            dt -= step;
            // What this span emitted has lived through the rest of the step already.
            for (size_t i = before; i < cohorts_.size(); ++i) cohorts_[i].lifeLeft -= dt;
            time_ = reachesEnd ? duration : time_ + step;
            if (reachesEnd) {
                if (main_.loop) {
                    time_ = 0.0f;
                } else {
                    emitting_ = false;
                }
            }
        }
        cohorts_.erase(std::remove_if(cohorts_.begin(), cohorts_.end(),
                                      [](const Cohort& c) { return c.lifeLeft <= 0.0f; }),
                       cohorts_.end());
    }
    if (state_ == ParticlePlayState::Playing && !emitting_ && cohorts_.empty())
        state_ = ParticlePlayState::Stopped;
}
