#pragma once
// The rolling one-byte XOR the servers speak on every connection: each byte is XOR-ed with the
// plain byte before it in the same direction, the first one with the start byte. It hides
// nothing; it only has to match the peer byte for byte. Both work in place and carry the key
// from call to call, so a stream may be processed in pieces of any size.
#include <cstddef>
#include <cstdint>

class StreamScrambler {
public:
    // Plain to wire. `key` is the last plain byte sent (the start byte on a fresh connection).
    static void Scramble(uint8_t* data, size_t count, uint8_t& key);
    // Wire to plain. `key` is the last plain byte received.
    static void Unscramble(uint8_t* data, size_t count, uint8_t& key);
};
