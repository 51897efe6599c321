#pragma once
// Value codes of the scripts' typed reads of message buffers.
enum class StreamBuffType : int {
    None = 0,
    UInt8 = 1,
    Int8 = 2,
    UInt16 = 3,
    Int16 = 4,
    UInt32 = 5,
    Int32 = 6,
    UInt64 = 7,
    Int64 = 8,
    Bool = 9,
    Float = 10,
    String = 11,
    UTF8String = 12,
    ID = 13,
};
