// The light component as templates carry it and as copies of a template keep it.
#include <vector>

#include "engine/Light.h"
#include "engine/SceneObject.h"
#include "engine/TemplateCodec.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"
#include "tools/lib-bundlepack/BundleWriter.h"

namespace {

// Lights are built by encoding a template and decoding it again, so the tests cover the path from
// stored properties to component.
class LightTest : public EngineTest {
protected:
    // Returns the first decoded object, or null when decoding yields none, so callers assert on it
    // before use. A decoding failure is reported here with its reason.
    SceneObject* Decode(std::vector<TemplateProperty> props) {
        TemplateNode root;
        root.name = "Directional Light_main";
        // A quaternion holds the half angle: sin 25 = 0.4226 in x and cos 25 = 0.9063 in w.
        root.rotation[0] = 0.42261826f;  // 50 degrees about x
        root.rotation[3] = 0.90630779f;
        root.components.push_back({"Light", std::move(props)});
        std::vector<SceneObject*> out;
        std::string why;
        EXPECT_TRUE(TemplateCodec::decode(AssetEncode::Template({root}), nullptr, nullptr, out, &why)) << why;
        return out.empty() ? nullptr : out.front();
    }
    // Sets name and type only; the caller fills the field that goes with the type, v for Vector or
    // f for Float.
    static TemplateProperty Prop(std::string name, TemplatePropertyType type) {
        TemplateProperty p;
        p.name = std::move(name);
        p.type = type;
        return p;
    }
};

TEST_F(LightTest, TemplatesSetColourAndIntensityAndCopiesKeepThem) {
    TemplateProperty color = Prop("color", TemplatePropertyType::Vector);
    color.v = {1.0f, 0.5f, 0.25f};
    TemplateProperty intensity = Prop("intensity", TemplatePropertyType::Float);
    intensity.f = 1.5f;
    SceneObject* o = Decode({color, intensity});
    ASSERT_NE(o, nullptr);
    Light* l = o->get<Light>();
    ASSERT_NE(l, nullptr);
    // Three components are enough; alpha becomes 1.
    EXPECT_EQ(l->color(), Color(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(l->intensity(), 1.5f);
    EXPECT_TRUE(l->direction() == o->transform()->forward());
    // Forward tilts to y = -sin 50, about -0.766.
    EXPECT_LT(l->direction().y, -0.7f);  // pitched down by 50 degrees
    SceneObject* copy = SceneObject::copy(o);
    ASSERT_NE(copy->get<Light>(), nullptr);
    EXPECT_EQ(copy->get<Light>()->intensity(), 1.5f);
    EXPECT_EQ(log.count(LogType::Warning), 0u);
}

TEST_F(LightTest, AColourOfTheWrongSizeIsReportedAndWhiteKept) {
    TemplateProperty color = Prop("color", TemplatePropertyType::Vector);
    // Two components make no colour. The object and its light are still created, with one warning.
    color.v = {1.0f, 0.5f};
    SceneObject* o = Decode({color});
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->get<Light>()->color(), Color::white());
    EXPECT_EQ(log.count(LogType::Warning), 1u);
}

}  // namespace
