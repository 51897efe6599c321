#pragma once
// Widths of the wire frame header: total length, header id, message type, line.
class NetConstants {
public:
    static constexpr int HEAD_DATA_LEN = 4;
    static constexpr int HEAD_ID_LEN = 4;
    static constexpr int HEAD_TYPE_LEN = 2;
    static constexpr int HEAD_LINE_LEN = 1;
    static constexpr int HEAD_LEN = HEAD_DATA_LEN + HEAD_ID_LEN + HEAD_TYPE_LEN + HEAD_LINE_LEN;
};
