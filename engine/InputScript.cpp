/*
 * Turns a text script into timed input steps and plays them into Input. parse() cuts the text into
 * lines, and a LineParser checks each line's words, first the time and then the device and its
 * arguments, so that a script with one bad line yields no steps at all. load() reads a file and
 * hands its text to parse(). feed() runs before a frame and applies the due steps through apply(),
 * with done_ marking what has been used. A script is therefore fed once; playing it again takes a
 * fresh parse.
 */
#include "engine/InputScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/Time.h"

namespace {

// Splits on spaces, tabs and carriage returns; the last lets files with CRLF line ends parse like
// others. The views point into the line, so they hold only while the script text lives.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // Trailing blanks leave i and j both at the end of the line, which must not add an empty
        // word.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole word has to be the number: "12x" fails because parsing stops at the x, and a value too
// large for the type fails through r.ec. from_chars also reads "inf" and "nan" for floating types,
// hence the finite check.
template <class T>
bool number(std::string_view w, T& out) {
    auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size()) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}

// Checks the words of one line. The first failure leaves its message in error, and parse() puts
// the line number in front.
struct LineParser {
    std::vector<std::string_view> w;
    std::string error;

    bool fail(const std::string& e) {
        error = e;
        return false;
    }
    // n counts every word, the time and device included, so "1 mouse down 0" has 4. The indexed
    // readers below do not check bounds, so this has to pass before they run.
    bool count(size_t n, const char* usage) {
        if (w.size() == n) return true;
        return fail(std::string("wants \"") + usage + "\"");
    }
    bool floatAt(size_t i, float& out, const char* what) {
        if (number(w[i], out)) return true;
        return fail(std::string(what) + " must be a finite number, got \"" + std::string(w[i]) + "\"");
    }
    // Both bounds are allowed: with a maximum of 1 << 20, finger 1048576 passes and 1048577 is
    // refused.
    bool intAt(size_t i, int& out, const char* what, int min, int max) {
        if (number(w[i], out) && out >= min && out <= max) return true;
        return fail(std::string(what) + " must be a whole number from " + std::to_string(min) + " to " +
                    std::to_string(max) + ", got \"" + std::string(w[i]) + "\"");
    }

    // w[0] is the time, w[1] the device.
    bool step(InputScript::Step& s) {
        using S = InputScript::Step;
        const std::string_view device = w[1];
        // The action is optional here so that a two-word line reaches its device's own error
        // message instead of reading past the end.
        const std::string_view action = w.size() > 2 ? w[2] : std::string_view{};
        if (device == "touch") {
            if (action == "down" || action == "move") {
                if (!count(6, "WHEN touch down|move FINGER X Y")) return false;
                s.kind = action == "down" ? S::TouchDown : S::TouchMove;
                return intAt(3, s.id, "the finger", 0, 1 << 20) && floatAt(4, s.point.x, "x") &&
                       floatAt(5, s.point.y, "y");
            }
            if (action == "up" || action == "cancel") {
                if (!count(4, "WHEN touch up|cancel FINGER")) return false;
                s.kind = action == "up" ? S::TouchUp : S::TouchCancel;
                return intAt(3, s.id, "the finger", 0, 1 << 20);
            }
            return fail("touch wants down, move, up or cancel");
        }
        if (device == "mouse") {
            if (action == "move" || action == "scroll") {
                if (!count(5, "WHEN mouse move X Y | WHEN mouse scroll DX DY")) return false;
                s.kind = action == "move" ? S::MouseMove : S::MouseScroll;
                return floatAt(3, s.point.x, "x") && floatAt(4, s.point.y, "y");
            }
            if (action == "down" || action == "up") {
                if (!count(4, "WHEN mouse down|up BUTTON")) return false;
                s.kind = action == "down" ? S::MouseDown : S::MouseUp;
                return intAt(3, s.id, "the button", 0, 2);
            }
            return fail("mouse wants move, down, up or scroll");
        }
        if (device == "key") {
            if (action != "down" && action != "up") return fail("key wants down or up");
            if (!count(4, "WHEN key down|up NAME")) return false;
            s.kind = action == "down" ? S::KeyDown : S::KeyUp;
            s.key = Input::keyFromName(w[3]);
            if (s.key == KeyCode::None) return fail("unknown key \"" + std::string(w[3]) + "\"");
            return true;
        }
        if (device == "axis") {
            if (!count(4, "WHEN axis NAME VALUE")) return false;
            s.kind = S::Axis;
            // A copy, because the step outlives the script text that the words point into.
            s.axis = std::string(w[2]);
            return floatAt(3, s.value, "the axis value");
        }
        if (device == "accel") {
            // There is no action word for this device: the three numbers start at w[2].
            if (!count(5, "WHEN accel X Y Z")) return false;
            s.kind = S::Accel;
            return floatAt(2, s.vector.x, "x") && floatAt(3, s.vector.y, "y") && floatAt(4, s.vector.z, "z");
        }
        return fail("unknown device \"" + std::string(device) + "\" (touch, mouse, key, axis or accel)");
    }

    // A trailing "s" picks the clock: "30" waits for frame 30, "30s" for 30 seconds. Frames are
    // whole numbers, so "1.5" without the "s" is refused.
    bool when(InputScript::Step& s) {
        std::string_view t = w[0];
        if (!t.empty() && t.back() == 's') {
            s.bySeconds = true;
            if (number(t.substr(0, t.size() - 1), s.seconds) && s.seconds >= 0) return true;
            return fail("the time must be seconds of 0 or more, like 1.5s, got \"" + std::string(t) + "\"");
        }
        if (number(t, s.frame) && s.frame >= 1) return true;
        return fail("the time must be a frame number of 1 or more, or seconds like 1.5s, got \"" +
                    std::string(t) + "\"");
    }
};

}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string& error) {
    InputScript script;
    int lineNo = 0;
    size_t pos = 0;
    // The <= gives a last line without a newline its turn. After a final newline it adds one empty
    // line, which is skipped below.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // The comment is cut before the words are split, so a # ends the line even in the middle
        // of a word.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        LineParser p;
        p.w = words(line);
        if (p.w.empty()) continue;
        Step s;
        s.line = lineNo;
        // step() reads w[1] unconditionally, so a line with a single word has to be stopped here.
        if (p.w.size() < 2) p.error = "wants \"WHEN DEVICE ACTION ...\"";
        if (p.error.empty() && p.when(s) && p.step(s)) {
            script.steps_.push_back(std::move(s));
            continue;
        }
        error = "line " + std::to_string(lineNo) + ": " + p.error;
        return std::nullopt;
    }
    // feed() uses one index for both vectors, so their lengths must match.
    script.done_.assign(script.steps_.size(), false);
    return script;
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    // The temporary string lives until parse() returns, and the steps keep no views into it.
    return parse(ss.str(), error);
}

// Answers whether Input took the step. setKey's result is not used, so key steps always count as
// taken.
bool InputScript::apply(const Step& s) {
    switch (s.kind) {
        case Step::TouchDown:
            return Input::beginTouch(s.id, s.point);
        case Step::TouchMove:
            return Input::moveTouch(s.id, s.point);
        case Step::TouchUp:
            return Input::endTouch(s.id);
        case Step::TouchCancel:
            return Input::cancelTouch(s.id);
        case Step::MouseMove:
            return Input::setMousePosition(s.point);
        case Step::MouseDown:
            return Input::setMouseButton(s.id, true);
        case Step::MouseUp:
            return Input::setMouseButton(s.id, false);
        case Step::MouseScroll:
            return Input::scrollMouse(s.point);
        case Step::KeyDown:
            Input::setKey(s.key, true);
            return true;
        case Step::KeyUp:
            Input::setKey(s.key, false);
            return true;
        case Step::Axis:
            return Input::setAxis(s.axis, s.value);
        case Step::Accel:
            return Input::setAcceleration(s.vector);
    }
    return false;
}

// Steps need not be in time order. With steps for frames 5, 1 and 2, feeding frame 1 applies the
// second and firstPending_ stays 0; once frame 5 is fed, it moves to 3.
size_t InputScript::feed(int64_t frame, double secondsAtStart) {
    size_t n = 0;
    for (size_t i = firstPending_; i < steps_.size(); ++i) {
        if (done_[i]) continue;
        const Step& s = steps_[i];
        // A small allowance: frame times add up from float deltas.
        const bool due = s.bySeconds ? s.seconds <= secondsAtStart + 1e-6 : s.frame <= frame;
        if (!due) continue;
        // Marked before the outcome is known: a refused step counts as fed and is not tried again,
        // so finished() can still become true.
        done_[i] = true;
        ++n;
        if (!apply(s)) ++refused_;
    }
    while (firstPending_ < steps_.size() && done_[firstPending_]) ++firstPending_;
    fed_ += n;
    return n;
}

size_t InputScript::feedNextFrame() {
    // The frame about to run is one past the counter: at a count of 0, the steps for frame 1 are
    // fed.
    return feed(static_cast<int64_t>(Time::frameCount()) + 1, static_cast<double>(Time::unscaledTime()));
}
