#pragma once
// Record bodies as the test servers write them, with a stream writer of their own: the servers
// run on their own threads and must not take writers from the client's pools.
#include <cstdint>
#include <vector>

#include "net/WriteSteamBuff.h"

namespace netserver {

struct Body {
    WriteSteamBuff w;
    Body() { w.OnInit(); }
    std::vector<uint8_t> Take() {
        BytesPtr b = w.ToArray();
        return b ? std::vector<uint8_t>(b->begin(), b->end()) : std::vector<uint8_t>();
    }
};

// The wire bytes of a fixed-layout record.
template <class R>
std::vector<uint8_t> Encode(R& rec) {
    Body b;
    rec.WriteToByteStreamBuff(b.w);
    return b.Take();
}

}  // namespace netserver
