// Compute shaders as data: the kernels a shader declares, the values bound to it, and a record of
// every dispatch with the bindings it had. Headless: no kernel runs; the code that dispatches is
// checked against the record.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Vector4.h"

class ComputeBuffer;

class ComputeShader : public Object {
public:
    struct Dispatch {
        int kernel = 0;
        int groupsX = 1, groupsY = 1, groupsZ = 1;
        // The kernel's buffers at dispatch time, by name.
        std::map<std::string, WeakRef<ComputeBuffer>> buffers;
    };
    // At most this many dispatches are kept (the oldest go first).
    static constexpr size_t kKeptDispatches = 256;

    ComputeShader(std::string name, std::vector<std::string> kernels);

    const std::vector<std::string>& kernels() const { return kernels_; }
    // The kernel's index; -1 with an error when the shader has none of that name.
    int findKernel(const std::string& name) const;
    bool hasKernel(const std::string& name) const;

    // Refused with an error for a kernel index outside the list.
    bool setBuffer(int kernel, const std::string& name, ComputeBuffer* buffer);
    ComputeBuffer* buffer(int kernel, const std::string& name) const;
    void setInt(const std::string& name, int v) { ints_[name] = v; }
    void setFloats(const std::string& name, std::vector<float> v) { floats_[name] = std::move(v); }
    void setVectorArray(const std::string& name, std::vector<Vector4> v) { vectors_[name] = std::move(v); }
    int getInt(const std::string& name) const;
    const std::vector<float>* getFloats(const std::string& name) const;
    const std::vector<Vector4>* getVectorArray(const std::string& name) const;

    // Records the dispatch; refused with an error for a kernel outside the list or a group count
    // below 1.
    bool dispatch(int kernel, int groupsX, int groupsY, int groupsZ);
    const std::vector<Dispatch>& dispatches() const { return dispatches_; }
    void clearDispatches() { dispatches_.clear(); }

private:
    bool validKernel(int kernel) const;
    std::vector<std::string> kernels_;
    std::vector<std::map<std::string, WeakRef<ComputeBuffer>>> buffers_;  // per kernel
    std::map<std::string, int> ints_;
    std::map<std::string, std::vector<float>> floats_;
    std::map<std::string, std::vector<Vector4>> vectors_;
    std::vector<Dispatch> dispatches_;
};
