#pragma once
// A built model template as JSON: the object tree with local placement, and per component the
// values the importer's builders set, keyed by the code's field names.
#include <cstdio>
#include <string>

class SceneObject;

namespace X2Import {

struct TemplateInfo {
    std::string file;         // the file imported
    std::string pakName;      // the load path it was imported as ("xmodel/heroes/h1.x2")
    std::string specialName;  // the special-config key ("heroes/h1")
    int ticks = 0;            // importer ticks until the template was finished
};

// Writes {"file", "pakName", "specialName", "ticks", "root": <object>} to `out`.
void WriteTemplateJson(std::FILE* out, const TemplateInfo& info, const SceneObject& root);

}  // namespace X2Import
