// The x2-import program, run as a user would on files the model-file writer makes.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tools/lib-x2writer/X2Writer.h"

namespace fs = std::filesystem;

namespace {

// What one run of the tool left behind. The code stays -1 when the process did not exit normally,
// and doc is filled only for exit code 0, so tests assert on the code before they read the tree.
struct ToolRun {
    int code = -1;
    std::string out, err;
    rapidjson::Document doc;
};

class X2ImportTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder;
        // tests within one process reuse the name, which works because TearDown removes the
        // folder.
        dir_ = fs::temp_directory_path() / ("x2import_" + std::to_string(::getpid()));
        // Opening a file for writing does not create its folder, and the tests put their models
        // under heroes.
        fs::create_directories(dir_ / "heroes");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Put(const std::string& rel, const std::string& bytes) {
        const fs::path p = dir_ / rel;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the tool opens the file.
        std::ofstream(p, std::ios::binary).write(bytes.data(), long(bytes.size()));
        return p;
    }
    fs::path PutModel(const std::string& rel, const X2Writer::Model& m) {
        const std::vector<uint8_t> b = X2Writer::Write(m);
        return Put(rel, std::string(b.begin(), b.end()));
    }

    ToolRun Run(const std::string& args) {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        const std::string cmd =
            std::string(GC_BIN_DIR) + "/x2-import " + args + " >" + out.string() + " 2>" + err.string();
        ToolRun r;
        const int status = std::system(cmd.c_str());
        // system returns a wait status and not the exit code, so the code has to be unpacked: on
        // Linux an exit with 2 arrives as 512.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        auto slurp = [](const fs::path& p) {
            std::ifstream in(p, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        };
        r.out = slurp(out);
        r.err = slurp(err);
        if (r.code == 0) r.doc.Parse(r.out.c_str());
        return r;
    }

    // The first object named `name` in the printed tree.
    static const rapidjson::Value* Find(const rapidjson::Value& o, const std::string& name) {
        // The object itself is tested before its children, depth first, so a parent wins over a
        // descendant of the same name. The pointer refers into the ToolRun's document and dies
        // with it.
        if (o["name"].GetString() == name) return &o;
        for (const auto& c : o["children"].GetArray())
            if (const auto* f = Find(c, name)) return f;
        return nullptr;
    }
    // The first component of type `type` of object `o`.
    static const rapidjson::Value* Comp(const rapidjson::Value& o, const std::string& type) {
        // Looks at this object's own components and never descends; to reach a component deeper in
        // the tree, pass the result of Find.
        for (const auto& c : o["components"].GetArray())
            if (c["type"].GetString() == type) return &c;
        return nullptr;
    }

    fs::path dir_;
};

TEST_F(X2ImportTool, HeroTemplateShowsTreeBonesClipsMeshesAndMaterials) {
    // The folder under the temporary directory matters: the special name is the last folder and
    // the file name without its extension, heroes/hero here.
    const fs::path file = PutModel("heroes/hero.x2", X2Writer::HeroModel());
    ToolRun r = Run(file.string());
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_FALSE(r.doc.HasParseError()) << r.out.substr(0, 300);
    EXPECT_EQ(std::string(r.doc["specialName"].GetString()), "heroes/hero");
    const rapidjson::Value& root = r.doc["root"];
    EXPECT_EQ(std::string(root["name"].GetString()), "hero");
    EXPECT_FALSE(root["active"].GetBool());  // a template stays inactive
    // The (-90, 0, 0) turn with scale 1.
    EXPECT_NEAR(root["localRotation"][0].GetFloat(), -std::sqrt(0.5f), 1e-5);
    // The rotation prints as x, y, z, w. Half of -90 degrees is -45, so x is its sine, -0.7071,
    // and w its cosine, 0.7071.
    EXPECT_NEAR(root["localRotation"][3].GetFloat(), std::sqrt(0.5f), 1e-5);
    EXPECT_EQ(root["localScale"][1].GetFloat(), 1.0f);

    const auto* vorn = Comp(root, "CVornManager");
    ASSERT_NE(vorn, nullptr);
    EXPECT_EQ(std::string((*vorn)["_ResourceType"].GetString()), "FROMDATA");
    EXPECT_EQ((*vorn)["FrameCount"].GetInt(), 1200);
    const auto& acts = (*vorn)["_AniManeger"];
    ASSERT_EQ(acts.Size(), 10u);
    const auto& clip = acts[3]["_Clip"];
    EXPECT_EQ(std::string(clip["name"].GetString()), "action3");
    EXPECT_EQ(std::string(clip["wrapMode"].GetString()), "Once");
    // 120 frames have 119 steps between them, so the clip lasts 119 x 0.03333 = 3.966 s; ten such
    // actions make up the 1200 frames.
    EXPECT_NEAR(clip["length"].GetFloat(), 119 * 0.03333f, 1e-4);
    EXPECT_EQ(clip["trackCount"].GetInt(), 60);
    EXPECT_EQ(clip["curveCount"].GetInt() % 60, 0);  // seven or ten curves per bone

    const auto* box = Comp(root, "BoxCollider");
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR((*box)["size"][2].GetFloat(), 2.1f * 0.02f, 1e-5);

    // Sixty bones below the root, the chain starting at the root bone.
    int bones = 0;
    // A lambda held in auto cannot name itself, so the recursion goes through a std::function
    // captured by reference.
    std::function<void(const rapidjson::Value&)> count = [&](const rapidjson::Value& o) {
        if (std::string(o["name"].GetString()).rfind("Bip01_", 0) == 0) ++bones;
        for (const auto& c : o["children"].GetArray()) count(c);
    };
    count(root);
    EXPECT_EQ(bones, 60);

    struct Chunk {
        const char* name;
        int vertices, triangles;
        const char* shader;
        int queue;
    };
    for (const Chunk& c : {Chunk{"hero_body", 4000, 6666, "Mobile/Toon/Hero_TransClipping_outline", 2501},
                           Chunk{"hero_cloak", 2000, 3334, "Kor/avmesh", 3500}}) {
        SCOPED_TRACE(c.name);
        const auto* obj = Find(root, c.name);
        ASSERT_NE(obj, nullptr);
        const auto* smr = Comp(*obj, "SkinnedMeshRenderer");
        ASSERT_NE(smr, nullptr);
        EXPECT_EQ((*smr)["boneCount"].GetInt(), 60);
        const auto& mesh = (*smr)["sharedMesh"];
        EXPECT_EQ(mesh["vertexCount"].GetInt(), c.vertices);
        EXPECT_EQ(mesh["triangleCount"].GetInt(), c.triangles);
        EXPECT_EQ(mesh["subMeshCount"].GetInt(), 1);
        EXPECT_EQ(mesh["bindPoseCount"].GetInt(), 60);
        const auto& mat = (*smr)["sharedMaterials"][0];
        EXPECT_EQ(std::string(mat["shader"].GetString()), c.shader);
        EXPECT_EQ(mat["renderQueue"].GetInt(), c.queue);
        EXPECT_TRUE(mat["properties"].HasMember("_MainTex"));
    }
    // The toon material carries the body colour written by its colour rule.
    const auto& body = (*Comp(*Find(root, "hero_body"), "SkinnedMeshRenderer"))["sharedMaterials"][0];
    EXPECT_NEAR(body["properties"]["_BaseColor"][0].GetFloat(), 149.0f / 255, 1e-5);
    // No texture is loaded: each missing one is reported with the importer's text, and the build
    // went on.
    EXPECT_NE(r.err.find("贴图不存在:GameDependences/Art/XModel/comtexture/hero_tex_0.tga"),
              std::string::npos)
        << r.err;
}

TEST_F(X2ImportTool, EffectPartsShowParticleModulesRibbonTrailAndTracks) {
    const fs::path file = PutModel("heroes/sample.x2", X2Writer::SampleModel());
    ToolRun r = Run(file.string());
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_FALSE(r.doc.HasParseError());
    const rapidjson::Value& root = r.doc["root"];

    const auto* spark = Find(root, "RO:3spark");
    ASSERT_NE(spark, nullptr);
    const auto* ps = Comp(*spark, "ParticleSystem");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(std::string((*ps)["state"].GetString()), "Stopped");
    EXPECT_FALSE((*ps)["main"]["playOnAwake"].GetBool());
    EXPECT_EQ((*ps)["main"]["maxParticles"].GetInt(), 15);  // life 1.5 x rate 10
    EXPECT_EQ((*ps)["main"]["duration"].GetFloat(), 100.0f);
    // A rate of 10 a second: no continuous rate, one particle every 0.1 s from a repeating burst.
    const auto& em = (*ps)["emission"];
    EXPECT_EQ(em["rateOverTime"]["constant"].GetFloat(), 0.0f);
    ASSERT_EQ(em["bursts"].Size(), 1u);
    EXPECT_NEAR(em["bursts"][0]["repeatInterval"].GetFloat(), 0.1f, 1e-6);
    EXPECT_EQ(em["bursts"][0]["cycleCount"].GetInt(), 0);
    const auto& sheet = (*ps)["textureSheetAnimation"];
    EXPECT_TRUE(sheet["enabled"].GetBool());
    EXPECT_EQ(sheet["numTilesX"].GetInt(), 4);
    EXPECT_EQ(sheet["cycleCount"].GetInt(), 2);
    const auto& size = (*ps)["sizeOverLifetime"]["size"];
    ASSERT_EQ(size["keys"].Size(), 3u);
    EXPECT_EQ(size["keys"][2][1].GetFloat(), 3.0f);
    EXPECT_EQ((*ps)["colorOverLifetime"]["alphaKeys"].Size(), 3u);
    const auto* pr = Comp(*spark, "ParticleSystemRenderer");
    ASSERT_NE(pr, nullptr);
    EXPECT_EQ((*pr)["maxParticleSize"].GetFloat(), 5.0f);
    const auto& pmat = (*pr)["sharedMaterials"][0];
    EXPECT_EQ(std::string(pmat["shader"].GetString()), "Kor/particles");
    EXPECT_EQ(pmat["renderQueue"].GetInt(), 3700);
    EXPECT_EQ(pmat["properties"]["_DstBlend"].GetInt(), 10);
    const auto* emit = Comp(*spark, "CVornEffectManagerParticle");
    ASSERT_NE(emit, nullptr);
    EXPECT_EQ((*emit)["_activite"]["EmissionRate"].GetInt(), 10);
    EXPECT_EQ((*emit)["_activite"]["bVisible"]["count"].GetInt(), 4);

    const auto* ribbon = Find(root, "bone2Ribbon_0");
    ASSERT_NE(ribbon, nullptr);
    const auto* trail = Comp(*ribbon, "RibbonTrail");
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ((*trail)["nMaxElementCount"].GetInt(), 16);
    // The colour key frames print as a bare count, while keyInfos prints as an array of runs,
    // hence GetInt here and Size below.
    EXPECT_EQ((*trail)["lstKeyFrames"].GetInt(), 2);
    // The lifetime field is in milliseconds, so 0.001 s stands for a stored 1. The tolerance is
    // tight because the value itself is so small.
    EXPECT_NEAR((*trail)["desiredTime"].GetFloat(), 0.001f, 1e-7);
    EXPECT_EQ((*trail)["startColor"][3].GetFloat(), 0.5f);
    ASSERT_GE((*trail)["keyInfos"].Size(), 1u);
    const auto* rr = Comp(*ribbon, "MeshRenderer");
    ASSERT_NE(rr, nullptr);
    EXPECT_EQ(std::string((*rr)["sharedMaterials"][0]["shader"].GetString()), "Kor/ribbon");
    EXPECT_EQ((*rr)["sharedMaterials"][0]["renderQueue"].GetInt(), 3200);

    // The scrolling, tiled body material and its tracks.
    const auto* body = Find(root, "body");
    ASSERT_NE(body, nullptr);
    const auto* tracks = Comp(*body, "CVornEffectManagerMesh");
    ASSERT_NE(tracks, nullptr);
    EXPECT_TRUE(tracks->HasMember("_visible"));
    EXPECT_TRUE(tracks->HasMember("_uv"));
    EXPECT_EQ((*tracks)["_frame"]["flipX"].GetInt(), 2);
    const auto* part = Comp(*body, "DisplayPart");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::string((*part)["_Type"].GetString()), "MESH");
}

TEST_F(X2ImportTool, DemoPackEffectModel) {
    // The effect the demo pack carries, written by x2-write when the pack is built.
    const fs::path file =
        fs::path(GC_BIN_DIR) / ".." / "demo-pack" / "android" / "xmodel" / "effect" / "demo_effect.x2";
    // The pack is a build product and not something the test writes, so a build without it stops
    // here with the path and not with a confusing failure of the tool.
    ASSERT_TRUE(fs::exists(file)) << file;
    ToolRun r = Run(file.string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(std::string(r.doc["specialName"].GetString()), "effect/demo_effect");
    const auto& root = r.doc["root"];
    const auto& acts = (*Comp(root, "CVornManager"))["_AniManeger"];
    ASSERT_EQ(acts.Size(), 1u);  // no action section: one clip over every frame
    EXPECT_EQ(std::string(acts[0]["_AniName"].GetString()), "playonce");
    EXPECT_EQ(acts[0]["EndFrame"].GetInt(), 30);
    const auto* spark = Find(root, "spark#5");
    ASSERT_NE(spark, nullptr);
    // Five above the 3700 of the sample's spark, in step with the #5 in this object's name.
    EXPECT_EQ((*Comp(*spark, "ParticleSystemRenderer"))["sharedMaterials"][0]["renderQueue"].GetInt(), 3705);
    // At 50 a second the rate stays continuous, unlike the sample's 10, which is turned into a
    // repeating burst.
    EXPECT_EQ((*Comp(*spark, "ParticleSystem"))["emission"]["rateOverTime"]["constant"].GetFloat(), 50.0f);
    EXPECT_EQ((*Comp(*spark, "CVornEffectManagerParticle"))["_activite"]["bVisible"]["on"].GetInt(), 20);
    const auto* ribbon = Find(root, "effect_trailRibbon_0");
    ASSERT_NE(ribbon, nullptr);
    const auto& keys = (*Comp(*ribbon, "RibbonTrail"))["keyInfos"];
    ASSERT_EQ(keys.Size(), 1u);  // visible on frames 0-19: one run, ended by frame 20
    EXPECT_EQ(keys[0][1].GetFloat(), 20.0f);
    const auto* glow = Find(root, "glow#2");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(std::string((*Comp(*glow, "MeshRenderer"))["sharedMaterials"][0]["shader"].GetString()),
              "Kor/bbrd");
}

TEST_F(X2ImportTool, SpecialConfigSetsSkinQualityAndOffscreenUpdate) {
    const fs::path file = PutModel("heroes/sample.x2", X2Writer::SampleModel());
    // The entry applies only if its filename equals the model's special name, so heroes/sample has
    // to match the path the model was put at above. Both lists then name chunks within that model.
    const fs::path cfg =
        Put("cfg.json", R"({"datas": [{"filename": "heroes/sample", "useChangeQuality": ["body"],)"
                        R"( "updateWhenOffscreen": ["body"]}]})");
    ToolRun r = Run(file.string() + " --config " + cfg.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const auto& root = r.doc["root"];
    const auto* body = Comp(*Find(root, "body"), "SkinnedMeshRenderer");
    // Listing a chunk under updateWhenOffscreen turns that update off for it; the default is on,
    // as the unlisted glow chunk shows.
    EXPECT_FALSE((*body)["updateWhenOffscreen"].GetBool());
    EXPECT_EQ((*body)["quality"].GetInt(), 1);
    // A chunk the config does not list keeps the defaults.
    const auto* glow = Comp(*Find(root, "RF:NLIGHT glow"), "SkinnedMeshRenderer");
    EXPECT_TRUE((*glow)["updateWhenOffscreen"].GetBool());
    EXPECT_EQ((*glow)["quality"].GetInt(), 0);

    // The array is never closed, so the JSON itself is at fault; the model is the one that just
    // imported, which leaves the config as the sole cause of exit code 1.
    const fs::path bad = Put("bad.json", "{\"datas\": [");
    ToolRun b = Run(file.string() + " --config " + bad.string());
    EXPECT_EQ(b.code, 1);
    EXPECT_NE(b.err.find("not a model special config"), std::string::npos) << b.err;
}

TEST_F(X2ImportTool, BadFilesFailWithOneLine) {
    const std::vector<uint8_t> hero = X2Writer::Write(X2Writer::HeroModel());
    struct Case {
        const char* label;
        std::string bytes;  // written to heroes/<label>.x2; empty label: no file at all
        const char* says;
    };
    // The truncated case starts with 300 genuine bytes, so the failure comes from data that ends
    // too early, while the garbage case is wrong from its first byte. An empty file and an absent
    // one get messages of their own.
    const Case cases[] = {
        {"truncated", std::string(hero.begin(), hero.begin() + 300), "cannot import"},
        {"garbage", std::string(5000, '\x7f'), "cannot import"},
        {"empty", "", "empty file"},
        {"", "", "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // An empty label has a null character at its first position, which reads as false; that
        // case writes nothing and names a file that does not exist.
        const fs::path path = *c.label ? Put(std::string("heroes/") + c.label + ".x2", c.bytes)
                                       : dir_ / "heroes" / "missing.x2";
        ToolRun r = Run(path.string());
        EXPECT_EQ(r.code, 1);
        // Nothing may reach stdout on these failures, so whoever reads the JSON is not handed part
        // of a document.
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(path.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST_F(X2ImportTool, HelpAndBadArguments) {
    // Run tries to parse the help text as JSON because the exit code is 0; the parse error stays
    // in doc, which this test does not read.
    ToolRun h = Run("--help");
    EXPECT_EQ(h.code, 0);
    EXPECT_NE(h.out.find("JSON"), std::string::npos);
    EXPECT_NE(h.out.find("--config"), std::string::npos);
    // Exit code 2 marks a wrong command line: no file, two files, and an option without its value.
    // The named files do not exist, and a missing file gives 1, so the arguments are judged before
    // the files are.
    EXPECT_EQ(Run("").code, 2);
    EXPECT_EQ(Run("a.x2 b.x2").code, 2);
    EXPECT_EQ(Run("a.x2 --config").code, 2);
    // Without shaders no material could be made: refused rather than built half.
    const fs::path file = PutModel("heroes/sample.x2", X2Writer::SampleModel());
    // The folder exists but is empty, so the refusal is about the lack of shader files and not
    // about a missing folder.
    fs::create_directories(dir_ / "noshaders");
    ToolRun s = Run(file.string() + " --shaders " + (dir_ / "noshaders").string());
    EXPECT_EQ(s.code, 1);
    EXPECT_NE(s.err.find("no .shader file"), std::string::npos) << s.err;
}

}  // namespace
