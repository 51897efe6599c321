#pragma once
// The parsed model as JSON, keys named after the model's fields.
#include <cstdio>

#include "model_format/VornMdx.h"

namespace X2Dump {

struct Options {
    bool vertices = false;  // add the chunks' vertex and triangle data
};

// Writes `model` and the header values of `state` to `out`.
void WriteModelJson(std::FILE* out, const XFILE::CXDATA& state, const XFILE::Reader::CVornMdx& model,
                    const Options& options);

}  // namespace X2Dump
