/*
 * Tests the Tool helpers that need no scene: scrambling, id rules, text and encoding, MD5,
 * deflate, colours, lists, clock, JSON and protobuf. Several come in pairs that treat failure
 * differently, and the tests pin this down: one form throws, while its counterpart returns a flag,
 * a default or the input itself. Some outputs are seeded with odd values first, to show whether a
 * failed call resets or leaves them. Tool keeps its clock stamp and the high/low result in shared
 * state, so the order of calls matters in those tests.
 */
#include "core/Tool.h"

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/CoreSettings.h"
#include "core/DataConfigData.h"
#include "engine/EngineLog.h"

namespace {

using Bytes = Tool::Bytes;

Bytes B(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

TEST(ToolScrambler, MarkerRulesAndRoundTrip) {
    // Input that already starts with the three marker bytes is returned as it is, so scrambling
    // twice has no further effect.
    const Bytes marked{0x4E, 0x50, 0x3A, 0x01};
    EXPECT_EQ(Tool::EncryptionData(marked), marked);  // already scrambled
    const Bytes markerOnly{0x4E, 0x50, 0x3A};
    // With nothing after the marker there is nothing to unscramble, so the marker itself comes
    // back.
    EXPECT_EQ(Tool::DecryptionData(markerOnly), markerOnly);
    EXPECT_EQ(Tool::EncryptionData(Bytes{}), Bytes{});
    EXPECT_EQ(Tool::DecryptionData(B("print(1)")), B("print(1)"));  // plain script

    const std::string& key = CoreSettings::ScriptScrambleKey();
    // Asserted, because the checks below index the key and rely on its 32-byte period.
    ASSERT_EQ(key.size(), 32u);
    Bytes one = Tool::EncryptionData(Bytes{0x41});
    ASSERT_EQ(one.size(), 4u);
    EXPECT_EQ(one[3], 0x41 ^ static_cast<uint8_t>(key[0]));
    EXPECT_EQ(Tool::DecryptionData(one), Bytes{0x41});

    Bytes big(100);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31);
    Bytes enc = Tool::EncryptionData(big);
    EXPECT_EQ(enc[3 + 33], big[33] ^ static_cast<uint8_t>(key[1]));  // key repeats every 32 bytes
    EXPECT_EQ(Tool::DecryptionData(enc), big);
}

TEST(ToolIds, HeroAndSkinRules) {
    EXPECT_TRUE(Tool::IsHero(13));
    // The hero range has 288 ids, 13 to 300 inclusive.
    EXPECT_TRUE(Tool::IsHero(13 + 287));
    EXPECT_FALSE(Tool::IsHero(12));
    EXPECT_FALSE(Tool::IsHero(13 + 288));
    EXPECT_TRUE(Tool::IsHero(0x10000 + 20));  // only the low 16 bits count
    EXPECT_FALSE(Tool::IsSkin(60000));
    EXPECT_TRUE(Tool::IsSkin(60001));
    int hero = -1, skin = -1;
    // 500 is neither hero nor skin, so the outputs keep their -1.
    Tool::ComputeHeroSkinID(500, hero, skin);
    EXPECT_EQ(hero, -1);
    EXPECT_EQ(skin, -1);
    Tool::ComputeHeroSkinID(60153, hero, skin);
    EXPECT_EQ(hero, 15);
    EXPECT_EQ(skin, 4);
    Tool::ComputeHeroSkinID(20, hero, skin);
    EXPECT_EQ(hero, 20);
    EXPECT_EQ(skin, 0);
}

TEST(ToolText, PredicatesAndFormats) {
    EXPECT_TRUE(Tool::IsNullOrEmpty(""));
    EXPECT_TRUE(Tool::IsNullOrEmpty("null"));
    EXPECT_TRUE(Tool::IsNullOrEmpty("NULL"));
    EXPECT_FALSE(Tool::IsNullOrEmpty("Null"));
    // Either argument may be the shorter one; they match when the shorter is a prefix of the
    // longer. StringEndsWith, in contrast, takes the suffix first.
    EXPECT_TRUE(Tool::StringStartWith("ab", "abc"));
    EXPECT_TRUE(Tool::StringStartWith("abc", "ab"));
    EXPECT_TRUE(Tool::StringStartWith("", "abc"));
    EXPECT_FALSE(Tool::StringStartWith("abd", "abc"));
    EXPECT_TRUE(Tool::StringEndsWith("bc", "abc"));
    EXPECT_FALSE(Tool::StringEndsWith("ab", "abc"));
    EXPECT_TRUE(Tool::Contains("Hello", "ELL", StringComparison::OrdinalIgnoreCase));
    EXPECT_FALSE(Tool::Contains("Hello", "ELL", StringComparison::Ordinal));
    EXPECT_EQ(Tool::SizeFormatNum2String(1536), "1.50KB");
    // 1048575 / 1024 is 1023.999, which rounds to 1024.00: the unit is picked from the byte count
    // before rounding.
    EXPECT_EQ(Tool::SizeFormatNum2String(1048575), "1024.00KB");
    EXPECT_EQ(Tool::SizeFormatNum2String(1048576), "1.00MB");
    EXPECT_EQ(Tool::SizeFormatNum2String(3LL << 30), "3.00GB");
    EXPECT_EQ(Tool::SizeFormatNum2String(0), "0.00KB");
}

TEST(ToolText, Gb2312Conversions) {
    // The result is UTF-8 again after a pass through GB2312, so only characters lacking a GB2312
    // form change.
    EXPECT_EQ(Tool::TryUTF8ToGB2312("中文abc"), "中文abc");
    EXPECT_EQ(Tool::TryUTF8ToGB2312("a\xF0\x9F\x98\x80z"), "a?z");  // no GB2312 form
    EXPECT_EQ(Tool::TryGB2312ToUTF8(""), "");
    // GB2312 bytes of "中" are D6 D0; cut in the middle of the second character.
    Bytes cut{0xD6, 0xD0, 0xCE};
    EXPECT_EQ(Tool::GetStringR(cut, ToolEncoding::GB2312), "中?");
    Bytes zero{0xD6, 0xD0, 0x00, 0x41};
    // A zero byte ends the text, so the 0x41 after it is dropped.
    EXPECT_EQ(Tool::GetStringR(zero, ToolEncoding::GB2312), "中");
    // The length is given because the literal would otherwise be cut at its own zero byte.
    EXPECT_EQ(Tool::GetStringR(std::string_view("ab\0cd", 5), ToolEncoding::UTF8), "ab");
    EXPECT_EQ(Tool::GetStringR("abc", ToolEncoding::UTF8), "abc");
}

TEST(ToolDigest, FileMD5) {
    auto path =
        std::filesystem::temp_directory_path() / ("tool_md5_test_" + std::to_string(::getpid()) + ".bin");
    {
        // The enclosing block closes the stream, so the bytes are written out before they are
        // hashed.
        std::ofstream out(path, std::ios::binary);
        out << "abc";
    }
    EXPECT_EQ(Tool::GetMD5HashFromFile(path.string()), "900150983cd24fb0d6963f7d28e17f72");
    bool ok = false;
    std::string md5 = "x";
    Tool::GetFileMD5Info(path.string(), ok, md5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(md5, "900150983cd24fb0d6963f7d28e17f72");
    std::filesystem::remove(path);
    // Both outputs still hold the earlier success, so this shows that a failure overwrites them.
    Tool::GetFileMD5Info(path.string(), ok, md5);
    EXPECT_FALSE(ok);
    EXPECT_EQ(md5, "");
    try {
        Tool::GetMD5HashFromFile(path.string());
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("GetMD5HashFromFile() fail,error:", 0), 0u);
    }
}

TEST(ToolDeflate, RoundTripsAndMalformedStreams) {
    Bytes text;
    for (int i = 0; i < 5000; ++i) text.push_back(static_cast<uint8_t>("hello world "[i % 12]));
    Bytes z = Tool::Zip(text);
    EXPECT_LT(z.size(), text.size());
    EXPECT_EQ(Tool::DecompressBytes(z, 0), text);

    auto mp = Tool::ZipWithMP(text);
    ASSERT_TRUE(mp.has_value());
    // ZipWithMP puts three marker bytes before the stream, hence the offset 3 in the calls below.
    EXPECT_EQ((Bytes(mp->begin(), mp->begin() + 3)), (Bytes{0x4D, 0x50, 0x3A}));
    EXPECT_EQ(Tool::DecompressBytes(*mp, 3), text);
    EXPECT_EQ(Tool::UnZipCompression(*mp, 3, 7), text);  // small pieces
    EXPECT_EQ(Tool::UnZipCompression(*mp, 3, 0), Bytes{});
    EXPECT_EQ(Tool::DecompressStream(z, 0), text);
    EXPECT_EQ(Tool::DecompressBytes(Tool::Zip(Bytes{}), 0), Bytes{});

    const Bytes bad{0x4D, 0x50, 0x3A, 0xFF, 0xFF, 0xFF};
    // UnZipCompression hands back its whole input, marker included, where DecompressBytes throws.
    EXPECT_EQ(Tool::UnZipCompression(bad, 3, 4096), bad);  // input back
    EXPECT_THROW(Tool::DecompressBytes(bad, 3), std::runtime_error);
    Bytes truncated(mp->begin(), mp->begin() + static_cast<long>(mp->size() / 2));
    EXPECT_EQ(Tool::UnZipCompression(truncated, 3, 4096), truncated);
    EXPECT_THROW(Tool::DecompressBytes(truncated, 3), std::runtime_error);
    EXPECT_THROW(Tool::DecompressBytes(z, static_cast<int32_t>(z.size()) + 1), std::runtime_error);
    EXPECT_EQ(Tool::UnZipCompression(bad, 99, 4096), bad);
}

TEST(ToolColor, PackedIsAbgr) {
    // From the top byte down: alpha 80, blue FF, green 00, red 00. With false the packed alpha is
    // ignored and 1 is used.
    Color c = Tool::GetColor(0x80FF0000u, false);
    EXPECT_FLOAT_EQ(c.r, 0.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_NEAR(c.b, 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_NEAR(Tool::GetColor(0x80FF0000u, true).a, 128.0f / 255.0f, 1e-6);
    CustomHLPart& p = Tool::Script_Util_HighLowValue(0x12345678u);
    EXPECT_EQ(p.HighPart, 0x1234);
    EXPECT_EQ(p.LowPart, 0x5678);
    // Calls share one result object, so this call overwrites what p refers to; copy the parts
    // before calling again.
    EXPECT_EQ(&Tool::Script_Util_HighLowValue(1), &p);
}

TEST(ToolLists, Lookups) {
    std::vector<int32_t> v{4, 5, 6};
    int32_t out = 9;
    EXPECT_TRUE(Tool::GetElementOfList(&v, 2, out));
    EXPECT_EQ(out, 6);
    EXPECT_FALSE(Tool::GetElementOfList(&v, -1, out));
    EXPECT_EQ(out, 0);
    EXPECT_FALSE(Tool::GetElementOfList(&v, 3, out));
    EXPECT_FALSE(Tool::GetElementOfList<int32_t>(nullptr, 0, out));
    std::vector<std::string> s{"a", "b"};
    EXPECT_TRUE(Tool::HasElementOfList(&s, std::string("b")));
    EXPECT_FALSE(Tool::HasElementOfList(&s, std::string("c")));
    EXPECT_FALSE(Tool::HasElementOfList<std::string>(nullptr, "a"));
}

TEST(ToolClock, StampAndLiveClock) {
    Tool::InitStartTimeMillis();
    int64_t stamp = Tool::currentTimeMillis();
    EXPECT_GT(stamp, 1600000000000LL);
    // The stamp stands still between updates while the live clock runs on, so it should be equal
    // or behind.
    EXPECT_LE(stamp, Tool::GetMillisTime());
    Tool::UpdateCurrentTimeMillis(250);
    EXPECT_EQ(Tool::currentTimeMillis(), stamp + 250);
}

TEST(ToolJson, RecordsRoundTripInDeclarationOrder) {
    SkillExchangeData d;
    d.sPArrs.resize(2);
    d.sPArrs[0].a = 1;
    d.sPArrs[0].b = 2;
    d.sPArrs[1].a = 3;
    d.sPArrs[1].b = -4;
    std::string json;
    ASSERT_TRUE(Tool::TrySerializeObjectToJson(d, json));
    EXPECT_EQ(json, R"({"sPArrs":[{"a":1,"b":2},{"a":3,"b":-4}]})");
    ScaleDataBase s;
    s.skinindex = 3;
    s.scale = 1.1f;
    ASSERT_TRUE(Tool::TrySerializeObjectToJson(s, json));
    // The float is printed in short form, 1.1 and not 1.10000002, and a whole number keeps its .0.
    EXPECT_EQ(json, R"({"skinindex":3,"scale":1.1})");
    s.scale = 2.0f;
    ASSERT_TRUE(Tool::TrySerializeObjectToJson(s, json));
    EXPECT_EQ(json, R"({"skinindex":3,"scale":2.0})");
    HeroData h;
    ASSERT_TRUE(Tool::TrySerializeObjectToJson(h, json));
    std::optional<HeroData> back;
    ASSERT_TRUE(Tool::TryJsonToDeserializeObject(json, back));
    // An unset optional stays unset through the round trip and does not turn into 0.
    EXPECT_FALSE(back->fScale.has_value());
    EXPECT_FALSE(Tool::TrySerializeObjectToJson(static_cast<const HeroData*>(nullptr), json));
    EXPECT_EQ(json, "");
}

TEST(ToolJson, FailuresLogAndAnswerFalse) {
    std::optional<SkillExchangeData> out;
    LogCapture cap;
    EXPECT_FALSE(Tool::TryJsonToDeserializeObject("", out));
    // Empty text fails without a log, unlike the type mismatch below, whose message names the key.
    EXPECT_EQ(cap.count(LogType::Error), 0u);
    EXPECT_FALSE(Tool::TryJsonToDeserializeObject("{\"sPArrs\": [{\"a\": true}]}", out));
    EXPECT_FALSE(out.has_value());
    EXPECT_TRUE(cap.contains(LogType::Error, "json to obj error:"));
    EXPECT_TRUE(cap.contains(LogType::Error, "'a'"));
    EXPECT_FALSE(Tool::TryJsonToDeserializeObject("{\"sPArrs\": [", out));
    // Missing keys keep defaults; whole numbers written as floats read as integers.
    ASSERT_TRUE(Tool::TryJsonToDeserializeObject("{\"sPArrs\": [{\"b\": 4.0}, null]}", out));
    // The null element is not skipped but becomes a record, so the size is 2.
    ASSERT_EQ(out->sPArrs.size(), 2u);
    EXPECT_EQ(out->sPArrs[0].a, 0);
    EXPECT_EQ(out->sPArrs[0].b, 4);
    std::optional<std::vector<int32_t>> ints;
    EXPECT_TRUE(Tool::TryJsonToDeserializeObject("[1, -2, 3]", ints));
    EXPECT_EQ(*ints, (std::vector<int32_t>{1, -2, 3}));
    // 2147483648 is one above the int32_t maximum and is refused rather than wrapped.
    EXPECT_FALSE(Tool::TryJsonToDeserializeObject("[1, 2147483648]", ints));
}

TEST(ToolProtoBuf, ConversionsOverTheMessageInterface) {
    using NamePart = google::protobuf::UninterpretedOption::NamePart;  // proto2 with required fields
    NamePart part;
    part.set_name_part("speed");
    part.set_is_extension(true);
    Bytes wire = Tool::ProtoBuf_Serializer(part);
    auto back = Tool::ProtoBuf_Deserialize<NamePart>(&wire);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name_part(), "speed");
    EXPECT_TRUE(back->is_extension());
    EXPECT_EQ(Tool::ProtoBuf_Deserialize<NamePart>(static_cast<const Bytes*>(nullptr)), nullptr);

    NamePart missing;  // required fields unset: cannot be encoded
    EXPECT_THROW(Tool::ProtoBuf_Serializer(missing), std::runtime_error);
    // A varint goes on while the top bit is set, so these bytes end inside the first tag.
    const Bytes junk{0xFF, 0xFF, 0xFF};
    EXPECT_THROW(Tool::ProtoBuf_Deserialize<NamePart>(&junk), std::runtime_error);
    // 0x0A tags field 1 as length-delimited, 01 is the length and 61 the letter a; the bytes
    // parse, but a required field is absent.
    const Bytes partial{0x0A, 0x01, 0x61};  // name_part only: is_extension missing
    EXPECT_THROW(Tool::ProtoBuf_Deserialize<NamePart>(&partial), std::runtime_error);

    // The Try form answers a new empty record for every failure, and for null data.
    for (const Bytes* data : {&junk, &partial, static_cast<const Bytes*>(nullptr)}) {
        auto rec = Tool::TryProtoBuf_Deserialize<NamePart>(data);
        // Not null even for null data, unlike ProtoBuf_Deserialize, which answers nullptr there.
        ASSERT_NE(rec, nullptr);
        EXPECT_FALSE(rec->has_name_part());
    }
    EXPECT_EQ(Tool::TryProtoBuf_Deserialize<NamePart>(&wire)->name_part(), "speed");
}

}  // namespace
