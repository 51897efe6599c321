/*
 * Records rendering steps as a list of RenderCommand values without carrying any of them out. Each
 * method fills a fresh command with its kind and that kind's fields, leaves the other fields at
 * their defaults and appends it, so call order becomes the recorded order. Arguments are stored
 * unchecked.
 */
#include "engine/CommandBuffer.h"

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"

void CommandBuffer::getTemporaryRT(int nameId, int width, int height, int depthBits, FilterMode filter,
                                   RenderTextureFormat format) {
    RenderCommand c;
    c.kind = RenderCommand::Kind::GetTemporary;
    c.nameId = nameId;
    c.width = width;
    c.height = height;
    c.depthBits = depthBits;
    c.filter = filter;
    c.format = format;
    commands_.push_back(c);
}

// The command carries nothing but nameId, so this must be the id given to getTemporaryRT.
void CommandBuffer::releaseTemporaryRT(int nameId) {
    RenderCommand c;
    c.kind = RenderCommand::Kind::ReleaseTemporary;
    c.nameId = nameId;
    commands_.push_back(c);
}

void CommandBuffer::blit(const RenderTargetId& source, const RenderTargetId& destination, Material* material,
                         int pass) {
    RenderCommand c;
    c.kind = RenderCommand::Kind::Blit;
    c.source = source;
    c.destination = destination;
    c.material = material;
    c.pass = pass;
    commands_.push_back(c);
}

// The target goes into destination, the field blit also writes to, and source keeps its default.
void CommandBuffer::setRenderTarget(const RenderTargetId& target) {
    RenderCommand c;
    c.kind = RenderCommand::Kind::SetRenderTarget;
    c.destination = target;
    commands_.push_back(c);
}

// The background is recorded even when color is false, so a reader must look at clearColor first.
void CommandBuffer::clearRenderTarget(bool depth, bool color, const Color& background) {
    RenderCommand c;
    c.kind = RenderCommand::Kind::ClearRenderTarget;
    c.clearDepth = depth;
    c.clearColor = color;
    c.color = background;
    commands_.push_back(c);
}

void CommandBuffer::drawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int subMesh, int pass) {
    RenderCommand c;
    c.kind = RenderCommand::Kind::DrawMesh;
    c.mesh = mesh;
    c.matrix = matrix;
    c.material = material;
    c.subMesh = subMesh;
    c.pass = pass;
    commands_.push_back(c);
}

// Takes no matrix, unlike drawMesh, so the command's matrix field keeps its default.
void CommandBuffer::drawRenderer(Renderer* renderer, Material* material, int subMesh, int pass) {
    RenderCommand c;
    c.kind = RenderCommand::Kind::DrawRenderer;
    c.renderer = renderer;
    c.material = material;
    c.subMesh = subMesh;
    c.pass = pass;
    commands_.push_back(c);
}
