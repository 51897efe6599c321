/*
 * Turns the ".shader" JSON files of one folder into Shader objects. The paths are collected and
 * sorted first, then each file is parsed, checked and appended to the caller's list. The first bad
 * file ends the run with an error text, and shaders made before it stay in the list.
 */
#include "tools/lib-shaderfolder/ShaderFolder.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/Shader.h"

namespace ShaderFolder {

bool LoadShaderFolder(const std::string& dir, std::vector<Shader*>& out, std::string& error) {
    // Type names are matched exactly, including case.
    static const std::map<std::string, ShaderPropertyType> types = {
        {"Float", ShaderPropertyType::Float},     {"Range", ShaderPropertyType::Range},
        {"Color", ShaderPropertyType::Color},     {"Vector", ShaderPropertyType::Vector},
        {"Texture", ShaderPropertyType::Texture}, {"Int", ShaderPropertyType::Int}};
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // Subfolders are not entered.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".shader") files.push_back(it->path());
    if (ec) {
        error = "cannot read the shader folder " + dir + ": " + ec.message();
        return false;
    }
    if (files.empty()) {
        error = "no .shader file in " + dir;
        return false;
    }
    // Directory order is unspecified; sorting makes the result the same on every run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        rapidjson::Document d;
        d.Parse(ss.str().c_str());
        // The order of the tests matters: RapidJSON's HasMember needs an object, and d["name"]
        // needs an existing member.
        const bool shaped = !d.HasParseError() && d.IsObject() && d.HasMember("name") &&
                            d["name"].IsString() && d.HasMember("properties") && d["properties"].IsArray();
        if (!shaped) {
            error = f.string() + ": not a shader description";
            return false;
        }
        std::vector<Shader::Property> props;
        for (const auto& p : d["properties"].GetArray()) {
            if (!p.IsObject() || !p.HasMember("name") || !p["name"].IsString()) continue;
            // A missing or non-string type ends up as types.end(), the same as an unknown name,
            // and fails the load; an entry without a name is merely skipped.
            auto t =
                p.HasMember("type") && p["type"].IsString() ? types.find(p["type"].GetString()) : types.end();
            if (t == types.end()) {
                error = f.string() + ": property " + p["name"].GetString() + " has no known type";
                return false;
            }
            props.push_back({p["name"].GetString(), t->second});
        }
        // A missing or non-integer queue, such as the string "3000", falls back to 2000.
        const int queue =
            d.HasMember("renderQueue") && d["renderQueue"].IsInt() ? d["renderQueue"].GetInt() : 2000;
        // The raw pointer passes to the caller through `out`; nothing here deletes it.
        out.push_back(new Shader(d["name"].GetString(), queue, std::move(props)));
    }
    return true;
}

}  // namespace ShaderFolder
