// Command buffers: lists of rendering operations that a camera runs at one of its stages. Kept as
// recorded operations, in order, for the code that builds them to be checked against. Headless:
// no operation runs and nothing is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/RenderTexture.h"

class Material;
class Mesh;
class Renderer;

// Where an operation reads or writes pixels.
struct RenderTargetId {
    enum class Kind : uint8_t { CurrentActive = 0, CameraTarget = 1, Texture = 2, Temporary = 3 };
    Kind kind = Kind::CurrentActive;
    WeakRef<RenderTexture> texture;  // Kind::Texture
    int nameId = 0;                  // Kind::Temporary: a property id (Shader::propertyToId)

    static RenderTargetId currentActive() { return {}; }
    static RenderTargetId cameraTarget() { return {Kind::CameraTarget, {}, 0}; }
    static RenderTargetId of(RenderTexture* t) { return {Kind::Texture, WeakRef<RenderTexture>(t), 0}; }
    static RenderTargetId temporary(int nameId) { return {Kind::Temporary, {}, nameId}; }
};

enum class FilterMode : uint8_t { Point = 0, Bilinear = 1, Trilinear = 2 };

struct RenderCommand {
    enum class Kind : uint8_t {
        GetTemporary,
        ReleaseTemporary,
        Blit,
        SetRenderTarget,
        ClearRenderTarget,
        DrawMesh,
        DrawRenderer,
    };
    Kind kind = Kind::Blit;
    // GetTemporary / ReleaseTemporary: the id; width and height (-1: the camera's), depth bits,
    // format, filter.
    int nameId = 0;
    int width = 0, height = 0, depthBits = 0;
    RenderTextureFormat format = RenderTextureFormat::Default;
    FilterMode filter = FilterMode::Point;
    // Blit: source and destination; SetRenderTarget and ClearRenderTarget use destination.
    RenderTargetId source, destination;
    // Blit (may be null), DrawMesh, DrawRenderer.
    WeakRef<Material> material;
    int pass = -1;
    // ClearRenderTarget.
    bool clearDepth = false, clearColor = false;
    Color color;
    // DrawMesh.
    WeakRef<Mesh> mesh;
    Matrix4x4 matrix;
    int subMesh = 0;
    // DrawRenderer.
    WeakRef<Renderer> renderer;
};

class CommandBuffer : public Object {
public:
    explicit CommandBuffer(std::string name = {}) : Object(std::move(name)) {}

    void getTemporaryRT(int nameId, int width, int height, int depthBits = 0,
                        FilterMode filter = FilterMode::Point,
                        RenderTextureFormat format = RenderTextureFormat::Default);
    void releaseTemporaryRT(int nameId);
    // material null: a plain copy.
    void blit(const RenderTargetId& source, const RenderTargetId& destination, Material* material = nullptr,
              int pass = -1);
    void setRenderTarget(const RenderTargetId& target);
    void clearRenderTarget(bool depth, bool color, const Color& background);
    void drawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int subMesh = 0, int pass = -1);
    void drawRenderer(Renderer* renderer, Material* material, int subMesh = 0, int pass = -1);

    const std::vector<RenderCommand>& commands() const { return commands_; }
    size_t size() const { return commands_.size(); }
    void clear() { commands_.clear(); }

private:
    std::vector<RenderCommand> commands_;
};
