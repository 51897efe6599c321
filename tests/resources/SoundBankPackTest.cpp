// The packer's bank step: a ".soundbank" description becomes the bank file ".bytes" that the audio
// system reads, in the bundle and the file list under the bank's name; a description that breaks a
// rule of the bank format stops the pack with a reason naming the place.
#include <gtest/gtest.h>

#include "engine/AssetBundle.h"
#include "engine/TextAsset.h"
#include "kits/audio/SoundBankFormat.h"
#include "tests/engine/EngineFixture.h"
#include "tests/resources/TempDir.h"
#include "tools/lib-bundlepack/BundlePacker.h"

namespace {

// Each test writes a source tree under src, packs it into out and inspects either the bundle or
// the error. The bundle is declared by folder, so a file put into GameResources/sound/ joins it
// without being listed.
class SoundBankPackTest : public EngineTest {
protected:
    TempDir dir;
    std::string src() { return dir / "src"; }
    std::string out() { return dir / "out"; }
    // WriteAll creates missing folders and replaces an existing file, which the loop over bad
    // descriptions relies on.
    void Src(const std::string& rel, const std::string& text) { WriteAll(src() + "/" + rel, text); }
    void SetUp() override {
        EngineTest::SetUp();
        Src("bundles.json", R"({"bundles":[{"name":"sound","files":["GameResources/sound/"]}]})");
    }
};

// Follows one description from source to packed bank: the file list first, then the asset names in
// the bundle, and last the bank read back with the format's own parser.
TEST_F(SoundBankPackTest, ADescriptionIsPackedAsTheBankItDescribes) {
    // "force" sets every parameter member and "wet" only its name, so the defaults are covered
    // too. The first event leaves out both length and parameters.
    Src("GameResources/sound/Demo.soundbank", R"({
        "events": [
            {"path": "event:/music/login"},
            {"path": "event:/hit/sword", "length": 500,
             "parameters": [{"name": "force", "min": 0, "max": 10, "default": 2.5}, {"name": "wet"}]}],
        "buses": ["bus:/sfx"],
        "vcas": ["vca:/music", "vca:/voice"],
        "comment": "unknown members are ignored"})");
    Src("GameResources/sound/Plain.bytes", "kept as it is");
    auto r = BundlePacker::Pack(src(), out());
    ASSERT_TRUE(r.ok) << r.error;
    // Packed names are in lower case, and the description is listed with the bank's ending, so
    // Demo.soundbank appears as demo.bytes.
    EXPECT_EQ(ReadAll(out() + "/fileList.txt"),
              R"([{"abName":"sound.assetbundle","fileNames":["gameresources/sound/demo.bytes",)"
              R"("gameresources/sound/plain.bytes"]}])");

    auto bundle = AssetBundle::openFile(out() + "/assetbundle/sound.assetbundle");
    ASSERT_TRUE(bundle);
    // Only the bank goes into the bundle; asking for the description by its source ending finds
    // nothing. Asset names carry an "assets/" prefix that the file list leaves out.
    EXPECT_EQ(bundle->loadAsset<TextAsset>("assets/gameresources/sound/demo.soundbank"), nullptr);
    auto* text = bundle->loadAsset<TextAsset>("assets/gameresources/sound/demo.bytes");
    ASSERT_NE(text, nullptr);
    std::string why;
    auto bank = SoundBankFormat::Parse(text->bytes(), &why);
    ASSERT_TRUE(bank) << why;
    ASSERT_EQ(bank->events.size(), 2u);
    EXPECT_EQ(bank->events[0].path, "event:/music/login");
    EXPECT_EQ(bank->events[0].lengthMs, 0u);  // plays until stopped
    EXPECT_TRUE(bank->events[0].parameters.empty());
    // A reference into bank, valid only as long as bank lives and its events are not changed.
    const SoundEventInfo& hit = bank->events[1];
    EXPECT_EQ(hit.lengthMs, 500u);
    ASSERT_EQ(hit.parameters.size(), 2u);
    EXPECT_EQ(hit.parameters[0].name, "force");
    EXPECT_EQ(hit.parameters[0].maximum, 10.0f);
    EXPECT_EQ(hit.parameters[0].initial, 2.5f);
    // Left out: 0 to 1, starting at the minimum.
    EXPECT_EQ(hit.parameters[1].minimum, 0.0f);
    EXPECT_EQ(hit.parameters[1].maximum, 1.0f);
    EXPECT_EQ(hit.parameters[1].initial, 0.0f);
    EXPECT_EQ(bank->buses, std::vector<std::string>{"bus:/sfx"});
    EXPECT_EQ(bank->vcas, (std::vector<std::string>{"vca:/music", "vca:/voice"}));
    // A .bytes file beside the description goes through unchanged.
    EXPECT_EQ(bundle->loadAsset<TextAsset>("assets/gameresources/sound/plain.bytes")->text(),
              "kept as it is");
}

// Each case breaks one rule and names a piece of the expected reason, so the wording around that
// piece may change freely.
TEST_F(SoundBankPackTest, ADescriptionThatBreaksTheFormatStopsThePack) {
    struct Case {
        std::string description;
        const char* reason;
    };
    // The prefix alone is 7 bytes, so with kMaxText letters after it the path is 7 bytes over the
    // limit.
    const std::string longPath = "event:/" + std::string(SoundBankFormat::kMaxText, 'a');
    std::string manyParams = R"({"events":[{"path":"event:/p","parameters":[)";
    // The loop includes 64, so it writes p0 to p64: 65 parameters, one more than allowed. Their
    // names differ, so the duplicate rule cannot be what stops the pack.
    for (int i = 0; i <= 64; ++i)
        manyParams += (i ? "," : "") + std::string(R"({"name":"p)") + std::to_string(i) + "\"}";
    manyParams += "]}]}";
    // In these raw strings \n stays two characters, and only the JSON reader turns it into a line
    // break, which gives the control character case. 1e300 is valid JSON but too large for a
    // float, so it counts as not finite.
    const Case cases[] = {
        {R"({"events": [{"path": "event:/a"}, )", "not valid JSON"},
        {R"([1, 2])", "must be a JSON object"},
        {R"({"events": {"path": "event:/a"}})", "\"events\" must be a list"},
        {R"({"events": [{"length": 5}]})", "event 0 has no \"path\""},
        {R"({"events": [{"path": "sound:/a"}]})", "must begin with \"event:/\""},
        {R"({"events": [{"path": "event:/a\nb"}]})", "control character"},
        {R"({"events": [{"path": "event:/a"}, {"path": "event:/a"}]})", "event \"event:/a\" is listed twice"},
        {R"({"events": [{"path": "event:/a", "length": -1}]})", "whole number of milliseconds"},
        {R"({"events": [{"path": "event:/a", "length": 1.5}]})", "whole number of milliseconds"},
        {R"({"events": [{"path": "event:/a", "parameters": [{"name": "f", "min": 2, "max": 1}]}]})",
         "\"min\" is above \"max\""},
        {R"({"events": [{"path": "event:/a", "parameters": [{"name": "f", "max": "high"}]}]})",
         "\"max\" must be a finite number"},
        {R"({"events": [{"path": "event:/a", "parameters": [{"name": "f", "max": 1e300}]}]})",
         "\"max\" must be a finite number"},
        {R"({"events": [{"path": "event:/a", "parameters": [{"min": 0}]}]})", "a parameter needs a \"name\""},
        {R"({"events": [{"path": "event:/a", "parameters": [{"name": "f"}, {"name": "f"}]}]})",
         "listed twice"},
        {manyParams, "more than 64 parameters"},
        {R"({"events": [{"path": ")" + longPath + R"("}]})", "must be 1 to 512 bytes"},
        {R"({"buses": ["vca:/x"]})", "must begin with \"bus:/\""},
        {R"({"vcas": ["vca:/x", "vca:/x"]})", "\"vca:/x\" is listed twice"},
        {R"({"vcas": [""]})", "must be 1 to 512 bytes"},
    };
    for (const auto& c : cases) {
        // The long path and the 65 parameters would flood a failure message, so the trace keeps
        // the first 120 characters.
        SCOPED_TRACE(c.description.substr(0, 120));
        // Every case overwrites the same file, so each pack sees one bad description and nothing
        // left over from the case before.
        Src("GameResources/sound/Bad.soundbank", c.description);
        auto r = BundlePacker::Pack(src(), out());
        EXPECT_FALSE(r.ok);
        // The error names the source file as it is spelled on disk, not in the lower case of
        // packed names.
        EXPECT_NE(r.error.find("GameResources/sound/Bad.soundbank"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

// Demo.soundbank would be packed as Demo.bytes, a name the second file already has. Both inputs
// are valid, an empty event list and an empty bank, so the clash is the only reason to fail.
TEST_F(SoundBankPackTest, ADescriptionAndABankOfTheSameNameClash) {
    Src("GameResources/sound/Demo.soundbank", R"({"events": []})");
    Src("GameResources/sound/Demo.bytes", SoundBankFormat::Write({}));
    auto r = BundlePacker::Pack(src(), out());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("GameResources/sound/Demo.bytes\" is in bundle \"sound\""), std::string::npos)
        << r.error;
}

}  // namespace
