/*
 * Checks how a stream of received bytes is cut back into frames. The tests encode frames with the
 * test server's encoder or build a header by hand, feed the bytes to a DataBuffer in chosen
 * pieces, and take records out until GetData returns false. They cover the empty body, reads that
 * end anywhere in a frame, the limits on the length field, and how the capacity grows and falls
 * back.
 */
#include "net/DataBuffer.h"

#include <gtest/gtest.h>

#include "tools/lib-netserver/TestNetServer.h"

namespace {

std::vector<uint8_t> FrameBytes(uint32_t id, uint16_t type, uint8_t line, std::vector<uint8_t> body) {
    return netserver::EncodeFrame({id, type, line, std::move(body)});
}

TEST(DataBuffer, EmptyBodyFrameIsElevenBytes) {
    DataBuffer buf(0);
    auto f = FrameBytes(9, 1298, 3, {});
    ASSERT_EQ(f.size(), 11u);
    buf.AddBuffer(f.data(), 11);
    sSocketData rec;
    ASSERT_TRUE(buf.GetData(rec));
    EXPECT_EQ(rec._buffLength, 11);
    EXPECT_EQ(rec._dataLength, 0);
    EXPECT_EQ(rec._id, 9u);
    EXPECT_EQ(rec._protocallType, 1298);
    EXPECT_EQ(rec._line, 3);
    ASSERT_TRUE(rec._data);
    EXPECT_TRUE(rec._data->empty());
    ASSERT_TRUE(rec._head);
    EXPECT_TRUE(std::equal(rec._head->begin(), rec._head->end(), f.begin()));
    EXPECT_FALSE(buf.GetData(rec));
}

// Frames cut identically whatever the read boundaries: every split of a two-frame stream.
TEST(DataBuffer, CutsTheSameFramesAtEverySplit) {
    // The first frame is 11 + 5 = 16 bytes, the second 11 + 40 = 51. The second has the highest
    // id, type and line, so a field read as signed or too narrow would show.
    auto a = FrameBytes(1, 100, 0, {1, 2, 3, 4, 5});
    auto b = FrameBytes(0xFFFFFFFFu, 0xFFFF, 255, std::vector<uint8_t>(40, 7));
    std::vector<uint8_t> stream = a;
    stream.insert(stream.end(), b.begin(), b.end());
    // The stream has 67 bytes, so s1 takes 68 values. At 0 and 67 one of the two pieces is empty,
    // and at 16 the cut falls exactly between the frames.
    for (size_t s1 = 0; s1 <= stream.size(); ++s1) {
        DataBuffer buf(16);
        std::vector<sSocketData> got;
        sSocketData rec;
        buf.AddBuffer(stream.data(), static_cast<int32_t>(s1));
        while (buf.GetData(rec)) got.push_back(rec);
        buf.AddBuffer(stream.data() + s1, static_cast<int32_t>(stream.size() - s1));
        while (buf.GetData(rec)) got.push_back(rec);
        ASSERT_EQ(got.size(), 2u) << s1;
        EXPECT_EQ(*got[0]._data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
        EXPECT_EQ(got[1]._id, 0xFFFFFFFFu);
        EXPECT_EQ(got[1]._protocallType, 0xFFFF);
        EXPECT_EQ(got[1]._line, 255);
        EXPECT_EQ(got[1]._data->size(), 40u);
        EXPECT_EQ(buf.HeldBytes(), 0);
    }
}

TEST(DataBuffer, LengthsBelowHeaderOrAboveCapBreakTheStream) {
    // total is the value written in the length field, which counts the 11 header bytes too. The
    // cap is 100, so 11 and 100 are the lowest and highest lengths accepted.
    struct Case {
        int32_t total;
        bool broken;
    } cases[] = {{0, true}, {10, true}, {-5, true}, {11, false}, {100, false}, {101, true}};
    for (auto c : cases) {
        DataBuffer buf(0, 100);
        std::vector<uint8_t> h(11, 0);
        // Writes the length lowest byte first; -5 becomes FB FF FF FF.
        for (int i = 0; i < 4; ++i) h[i] = static_cast<uint8_t>(static_cast<uint32_t>(c.total) >> (8 * i));
        buf.AddBuffer(h.data(), 11);
        sSocketData rec;
        bool cut = buf.GetData(rec);
        EXPECT_EQ(buf.IsBroken(), c.broken) << c.total;
        // With 11 bytes fed, a length of 11 is a whole frame. A length of 100 is valid but still
        // waits for 89 more bytes, so nothing is cut and the stream is not broken.
        EXPECT_EQ(cut, c.total == 11) << c.total;
    }
}

TEST(DataBuffer, GrowsForALargeFrameAndShrinksWhenEmpty) {
    DataBuffer buf(0);
    // Asking for 0 still gives 1024 bytes, the size the buffer must return to once the large frame
    // is taken out.
    EXPECT_EQ(buf.Capacity(), 1024);
    auto big = FrameBytes(1, 2, 0, std::vector<uint8_t>(200000, 9));
    buf.AddBuffer(big.data(), 100000);
    EXPECT_GE(buf.Capacity(), 100000);
    buf.AddBuffer(big.data() + 100000, static_cast<int32_t>(big.size() - 100000));
    sSocketData rec;
    ASSERT_TRUE(buf.GetData(rec));
    EXPECT_EQ(rec._data->size(), 200000u);
    EXPECT_EQ(buf.Capacity(), 1024);
}

// A large frame in small pieces: the buffer grows for the whole frame once its header is held,
// instead of once per piece, and the frame comes out whole.
TEST(DataBuffer, AFrameInSmallPiecesGrowsTheBufferOnce) {
    DataBuffer buf(0);
    auto big = FrameBytes(7, 3, 1, std::vector<uint8_t>(300000, 5));
    auto ahead = FrameBytes(6, 3, 1, std::vector<uint8_t>(5, 1));
    big.insert(big.begin(), ahead.begin(), ahead.end());  // the header is not at the front first
    // Counts the capacity changes seen after an AddBuffer. A change made inside GetData shows up
    // at the next piece, and the fall back after the last frame is not counted because the loop
    // has ended.
    int growths = 0;
    int capacity = buf.Capacity();
    sSocketData rec;
    std::vector<size_t> bodies;
    // 300027 bytes in steps of 700 make 429 pieces, the last one 427 bytes long. The first piece
    // already holds the small frame and the large frame's header.
    for (size_t at = 0; at < big.size(); at += 700) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(700, big.size() - at));
        buf.AddBuffer(big.data() + at, n);
        if (buf.Capacity() != capacity) ++growths, capacity = buf.Capacity();
        while (buf.GetData(rec)) bodies.push_back(rec._data->size());
    }
    EXPECT_EQ(bodies, (std::vector<size_t>{5, 300000}));
    EXPECT_LE(growths, 2);
}

}  // namespace
