#include "engine/Input.h"

#include <cmath>
#include <map>
#include <set>

#include "engine/EngineLog.h"

namespace {

struct InputState {
    std::map<std::string, float, std::less<>> axes;
    std::set<int> keys;
};

InputState& state() {
    static InputState s;
    return s;
}

}  // namespace

float Input::getAxis(std::string_view name) {
    auto& axes = state().axes;
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second;
}

void Input::setAxis(std::string_view name, float value) {
    if (!std::isfinite(value)) {
        EngineLog::error("Input axis \"" + std::string(name) + "\" refuses a non-finite value");
        return;
    }
    auto& axes = state().axes;
    auto it = axes.find(name);
    if (it == axes.end())
        axes.emplace(std::string(name), value);
    else
        it->second = value;
}

bool Input::getKey(KeyCode key) {
    return state().keys.count(static_cast<int>(key)) != 0;
}

void Input::setKey(KeyCode key, bool held) {
    if (held)
        state().keys.insert(static_cast<int>(key));
    else
        state().keys.erase(static_cast<int>(key));
}

void Input::reset() {
    state().axes.clear();
    state().keys.clear();
}
