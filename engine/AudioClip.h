// An audio clip made from encoded sound bytes (a downloaded "mp3", for instance). The engine keeps
// the bytes as they are; playing them is the audio middleware's business.
#pragma once

#include <cstddef>
#include <string>

#include "engine/Object.h"

class AudioClip : public Object {
public:
    AudioClip(std::string name, std::string data) : Object(std::move(name)), data_(std::move(data)) {}

    const std::string& data() const { return data_; }
    size_t size() const { return data_.size(); }

private:
    std::string data_;
};
