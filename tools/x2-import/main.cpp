// x2-import: imports one ".x2" model file through the game's importer and prints the built
// template as JSON.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"
#include "model_format/XFileModelSettings.h"
#include "model_format/Xfile.h"
#include "tools/lib-shaderfolder/ShaderFolder.h"
#include "tools/x2-import/TemplateJson.h"

#ifndef GC_DEFAULT_SHADER_DIR
// Defined only when the build has not set it, and it must be a string literal because PrintUsage
// joins it to the literals around it. As a relative path it is resolved against the working
// directory.
#define GC_DEFAULT_SHADER_DIR "demo/GameResources/shader"
#endif

namespace {

using Importer = XFILE::CVornPrefabManagerEngine;

// The stream is a parameter because --help is an answer on standard output with status 0, while a
// call without a model file gets the same text on standard error with status 2.
void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: x2-import FILE.x2 [--config FILE] [--shaders DIR]\n"
                 "\n"
                 "Imports one model file through the game's importer (parse, texture step, both build\n"
                 "stages) and prints the built template as JSON on standard output: the object tree (name,\n"
                 "layer, active flag, local position, rotation and scale of every object) and per component\n"
                 "the values the builders set, keyed by the code's field names: skinned mesh renderers\n"
                 "(settings, bone count, mesh vertex, triangle and sub-mesh counts, bind poses), every\n"
                 "material's shader, render queue and the properties written, the legacy clips (name,\n"
                 "length, wrap mode, curve count), the model component's actions, the box collider's centre\n"
                 "and size, particle system modules, ribbon trail settings and the material, emit and\n"
                 "visibility tracks.\n"
                 "\n"
                 "  --config FILE  a model special config as JSON ({\"datas\": [{\"filename\": ...}]}); the\n"
                 "                 model's key is the path after \"xmodel/\" without \".x2\" when the path\n"
                 "                 holds \"xmodel/\", else its folder's name, \"/\" and its base name\n"
                 "                 (heroes/h1.x2 is \"heroes/h1\")\n"
                 "  --shaders DIR  the folder of .shader files the materials use (default: the demo's,\n"
                 "                 " GC_DEFAULT_SHADER_DIR
                 ")\n"
                 "\n"
                 "Textures are not loaded: each one the model names is reported missing by the importer's\n"
                 "own log line on standard error and the build goes on without it.\n"
                 "Exit status: 0 imported; 1 the file cannot be read or imported (one line on standard\n"
                 "error says why), or the config or shaders cannot be read; 2 bad arguments.\n");
}

// Reads in binary mode so the bytes arrive unchanged. An empty file counts as read: inserting no
// characters sets the fail bit on `ss`, not on `in`, so the result is true with an empty string.
bool ReadText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

// The special-config key of a model path (see --help).
std::string SpecialName(const std::string& path) {
    // Backslashes become slashes first, so both searches below need to look for one separator
    // only.
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    // The last "xmodel/" wins, and 7 is its length: "C:\res\xmodel\heroes\h1.x2" gives
    // "heroes/h1".
    if (size_t at = p.rfind("xmodel/"); at != std::string::npos) {
        p = p.substr(at + 7);
    } else {
        // Without "xmodel/" the last two path parts are kept: "/a/heroes/h1.x2" has its last slash
        // at 9 and the one before at 2, so the key starts at 3. A bare file name has no slash and
        // stays whole.
        size_t slash = p.rfind('/');
        if (slash != std::string::npos) {
            // With the only slash at 0, `slash - 1` would wrap to the largest size_t and rfind
            // would find that same slash again.
            size_t before = slash == 0 ? std::string::npos : p.rfind('/', slash - 1);
            p = p.substr(before == std::string::npos ? 0 : before + 1);
        }
    }
    // The size must exceed 3, so a name that is just ".x2" is not cut down to nothing.
    if (p.size() > 3 && p.compare(p.size() - 3, 3, ".x2") == 0) p.resize(p.size() - 3);
    return p;
}

// Every engine message written while the import runs, kept to be shown after it.
struct Collected {
    // Taken by the log callback for each message; main reads `lines` without it, after the
    // callback has been replaced.
    std::mutex lock;
    std::vector<std::pair<LogType, std::string>> lines;
};

}  // namespace

// Arguments and the model bytes are checked before the engine is touched. Then come log capture,
// engine reset, shaders, the optional config, the import itself, the JSON and the release of what
// was built.
int main(int argc, char** argv) {
    std::string file, config, shaders = GC_DEFAULT_SHADER_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        // The value is taken from the next argument whatever it looks like, and a repeated option
        // overrides the earlier one.
        if (a == "--config" || a == "--shaders") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "x2-import: %s needs a value\n", a.c_str());
                return 2;
            }
            (a == "--config" ? config : shaders) = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "x2-import: unknown argument \"%s\" (see --help)\n", a.c_str());
            return 2;
        } else if (!file.empty()) {
            std::fprintf(stderr, "x2-import: one model file at a time (see --help)\n");
            return 2;
        } else {
            file = a;
        }
    }
    if (file.empty()) {
        PrintUsage(stderr);
        return 2;
    }

    std::vector<uint8_t> bytes;
    try {
        // Read failures arrive as exceptions and end here with status 1. The empty file is tested
        // separately below because reading it can succeed.
        bytes = XFILE::CXfile::ReadWholeFile(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "x2-import: %s: %s\n", file.c_str(), e.what());
        return 1;
    }
    if (bytes.empty()) {
        std::fprintf(stderr, "x2-import: %s: empty file, not a model\n", file.c_str());
        return 1;
    }

    Collected collected;
    // Messages are held back rather than printed at once, so a failed import can be reported as a
    // single line. The callback keeps a reference to `collected`, which therefore has to outlive
    // it.
    EngineLog::setOutput([&collected](LogType type, const std::string& text, const std::string&) {
        std::lock_guard g(collected.lock);
        collected.lines.emplace_back(type, text);
    });
    Engine::reset();

    std::vector<Shader*> shaderList;
    std::string error;
    if (!ShaderFolder::LoadShaderFolder(shaders, shaderList, error)) {
        std::fprintf(stderr, "x2-import: %s (see --shaders)\n", error.c_str());
        return 1;
    }
    if (!config.empty()) {
        std::string text;
        auto cfg = std::make_unique<XFILE::XFileSpecialConfig>();
        if (!ReadText(config, text)) {
            std::fprintf(stderr, "x2-import: cannot read the config %s\n", config.c_str());
            return 1;
        }
        // Parsing fills a local object, so a config that fails to parse is never given to the
        // importer; on success, ownership moves to it.
        if (!XFILE::XFileSpecialConfig::Parse(text, *cfg, error)) {
            std::fprintf(stderr, "x2-import: %s: not a model special config: %s\n", config.c_str(),
                         error.c_str());
            return 1;
        }
        Importer::SetSpecialConfig(std::move(cfg));
    }

    X2Import::TemplateInfo info;
    info.file = file;
    info.specialName = SpecialName(file);
    // The path is rebuilt from the key, so a file from any folder is imported under an "xmodel/"
    // path: "/a/heroes/h1.x2" becomes "xmodel/heroes/h1.x2".
    info.pakName = "xmodel/" + info.specialName + ".x2";
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole key is the base
    // name.
    std::string base = info.specialName.substr(info.specialName.rfind('/') + 1);

    // Kept apart from `root` because an answer may carry a null root: that is a failed import,
    // whereas no answer means the ticks ran out.
    bool answered = false;
    SceneObject* root = nullptr;
    // The callback writes to these locals by reference, so they must stay alive while Update runs.
    // `bytes` is moved from and must not be used afterwards.
    Importer::StartImPort(base, info.pakName, std::move(bytes), true,
                          [&](const std::string&, SceneObject* r) {
                              answered = true;
                              root = r;
                          });
    // A model whose textures all answer at once is finished in the tick that takes it; the bound
    // only guards against an import that never answers.
    for (int tick = 0; tick < 1000 && !answered; ++tick) {
        Importer::Update();
        // Counts the tick just run, so an answer during the first Update is reported as 1.
        info.ticks = tick + 1;
    }
    EngineLog::resetOutput();

    if (!root) {
        // The importer logs a failed import as "<reason>,<pakName>": that reason is the one line.
        std::string why = answered ? "not a model file" : "the import did not finish";
        for (const auto& [type, text] : collected.lines) {
            // Types ordered below Error are passed over, and the first remaining message with the
            // right ending supplies the reason.
            if (type < LogType::Error) continue;
            const std::string tail = "," + info.pakName;
            // The strict comparison rejects a message that is only the tail, which would leave an
            // empty reason. "bad header,xmodel/heroes/h1.x2" yields "bad header".
            if (text.size() > tail.size() &&
                text.compare(text.size() - tail.size(), tail.size(), tail) == 0) {
                why = text.substr(0, text.size() - tail.size());
                break;
            }
        }
        std::fprintf(stderr, "x2-import: %s: cannot import: %s\n", file.c_str(), why.c_str());
        return 1;
    }
    // The held messages go to standard error, leaving standard output with nothing but the JSON.
    for (const auto& [type, text] : collected.lines)
        std::fprintf(stderr, "x2-import: %s: %s\n", logTypeName(type), text.c_str());
    X2Import::WriteTemplateJson(stdout, info, *root);
    // Output may still sit in the stream's buffer, so a full disk may only show at this flush; it
    // turns the exit status to 1.
    const bool written = std::fflush(stdout) == 0;
    // The tree can go only after the JSON has been written from it. The shaders are destroyed
    // last, after the template and the kept assets.
    Object::destroyImmediate(root);
    Saroq::XFileAssetManager::Instance()->DestroyKeptAssets();
    Importer::ResetForTests();
    for (Shader* s : shaderList) Object::destroyImmediate(s);
    return written ? 0 : 1;
}
