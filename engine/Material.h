// Materials: a shader, typed properties by name, keywords and a render queue. An optional write log
// records property writes so callers that write only on change can be checked.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Shader.h"
#include "engine/Texture.h"
#include "engine/Vector2.h"
#include "engine/Vector4.h"

class ComputeBuffer;
class Texture2DArray;

class Material : public Object {
public:
    struct TextureSlot {
        WeakRef<Texture2D> texture;
        Vector2 scale{1, 1};
        Vector2 offset{0, 0};
    };
    explicit Material(std::string name, Shader* shader = nullptr);
    Material(const Material& other) = default;

    Shader* shader() const { return shader_.get(); }
    // Setting the shader resets the render queue to the shader's own.
    void setShader(Shader* s);
    // -1 until set: the shader's queue applies.
    int renderQueue() const;
    void setRenderQueue(int q) { renderQueue_ = q; }
    bool hasProperty(std::string_view name) const;

    void setFloat(const std::string& name, float v);
    void setInt(const std::string& name, int v);
    void setColor(const std::string& name, const Color& v);
    void setVector(const std::string& name, const Vector4& v);
    void setTexture(const std::string& name, Texture2D* t);
    void setTextureScale(const std::string& name, Vector2 s);
    void setTextureOffset(const std::string& name, Vector2 o);
    float getFloat(const std::string& name) const;
    int getInt(const std::string& name) const;
    Color getColor(const std::string& name) const;
    Vector4 getVector(const std::string& name) const;
    Texture2D* getTexture(const std::string& name) const;
    const TextureSlot* textureSlot(const std::string& name) const;
    // The names of the properties given a value, by kind, each sorted (for tools that show what
    // a material holds).
    struct ValueNames {
        std::vector<std::string> floats, ints, colors, vectors, textures;
    };
    ValueNames valueNames() const;

    // Matrices (identity until set).
    void setMatrix(const std::string& name, const Matrix4x4& m);
    Matrix4x4 getMatrix(const std::string& name) const;
    bool hasMatrix(const std::string& name) const { return matrices_.count(name) != 0; }
    // "_MainTex".
    Texture2D* mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(Texture2D* t) { setTexture("_MainTex", t); }
    // Texture arrays and GPU buffers bound by name (held weakly; data holders, see GpuData.h).
    void setTextureArray(const std::string& name, Texture2DArray* t);
    Texture2DArray* getTextureArray(const std::string& name) const;
    void setBuffer(const std::string& name, ComputeBuffer* b);
    ComputeBuffer* getBuffer(const std::string& name) const;
    // By property id (Shader::propertyToId); an unknown id writes nothing and logs an error.
    void setTexture(int nameId, Texture2D* t);
    void setTextureScale(int nameId, Vector2 s);
    void setTextureOffset(int nameId, Vector2 o);

    void enableKeyword(const std::string& k);
    void disableKeyword(const std::string& k);
    bool isKeywordEnabled(const std::string& k) const;
    const std::vector<std::string>& keywords() const { return keywords_; }

    // Names of written properties in order, while logging is on.
    void setWriteLogging(bool on) { logging_ = on; }
    const std::vector<std::string>& writeLog() const { return writeLog_; }
    void clearWriteLog() { writeLog_.clear(); }

private:
    void logWrite(const std::string& name) {
        if (logging_) writeLog_.push_back(name);
    }
    WeakRef<Shader> shader_;
    int renderQueue_ = -1;
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::map<std::string, Color> colors_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, TextureSlot> textures_;
    std::map<std::string, Matrix4x4> matrices_;
    std::map<std::string, WeakRef<Texture2DArray>> textureArrays_;
    std::map<std::string, WeakRef<ComputeBuffer>> buffers_;
    std::vector<std::string> keywords_;
    bool logging_ = false;
    std::vector<std::string> writeLog_;
};
