/*
 * Keeps named values and per-kernel buffer bindings, and turns each accepted dispatch into a
 * record. Callers look up a kernel's index by name, bind buffers to that index and then dispatch.
 * Ints, floats and vector arrays belong to the whole shader and are not copied into the record.
 */
#include "engine/ComputeShader.h"

#include "engine/EngineLog.h"
#include "engine/GpuData.h"

// Makes one empty binding map per kernel. It reads the size from kernels_, which must stay
// declared before buffers_.
ComputeShader::ComputeShader(std::string name, std::vector<std::string> kernels)
    : Object(std::move(name)), kernels_(std::move(kernels)), buffers_(kernels_.size()) {}

// With duplicate names the first index wins.
int ComputeShader::findKernel(const std::string& k) const {
    for (size_t i = 0; i < kernels_.size(); ++i)
        if (kernels_[i] == k) return static_cast<int>(i);
    EngineLog::error("compute shader " + name() + " has no kernel \"" + k + "\"");
    return -1;
}

bool ComputeShader::hasKernel(const std::string& k) const {
    for (const auto& n : kernels_)
        if (n == k) return true;
    return false;
}

bool ComputeShader::validKernel(int kernel) const {
    if (kernel >= 0 && static_cast<size_t>(kernel) < kernels_.size()) return true;
    EngineLog::error("compute shader " + name() + ": kernel " + std::to_string(kernel) + " does not exist");
    return false;
}

bool ComputeShader::setBuffer(int kernel, const std::string& n, ComputeBuffer* b) {
    if (!validKernel(kernel)) return false;
    buffers_[static_cast<size_t>(kernel)][n] = b;
    return true;
}

ComputeBuffer* ComputeShader::buffer(int kernel, const std::string& n) const {
    // An index out of range gives null without logging, unlike setBuffer.
    if (kernel < 0 || static_cast<size_t>(kernel) >= buffers_.size()) return nullptr;
    const auto& m = buffers_[static_cast<size_t>(kernel)];
    auto it = m.find(n);
    return it == m.end() ? nullptr : it->second.get();
}

int ComputeShader::getInt(const std::string& n) const {
    auto it = ints_.find(n);
    return it == ints_.end() ? 0 : it->second;
}

const std::vector<float>* ComputeShader::getFloats(const std::string& n) const {
    auto it = floats_.find(n);
    return it == floats_.end() ? nullptr : &it->second;
}

const std::vector<Vector4>* ComputeShader::getVectorArray(const std::string& n) const {
    auto it = vectors_.find(n);
    return it == vectors_.end() ? nullptr : &it->second;
}

bool ComputeShader::dispatch(int kernel, int x, int y, int z) {
    if (!validKernel(kernel)) return false;
    if (x < 1 || y < 1 || z < 1) {
        EngineLog::error("compute shader " + name() + ": dispatch needs at least one group per axis");
        return false;
    }
    // Makes room first: the 257th dispatch drops the oldest, leaving 256.
    if (dispatches_.size() >= kKeptDispatches) dispatches_.erase(dispatches_.begin());
    // Copies the bindings, so later setBuffer calls do not alter this record.
    dispatches_.push_back(Dispatch{kernel, x, y, z, buffers_[static_cast<size_t>(kernel)]});
    return true;
}
