#include "platform/scene/runtime_fixture.hpp"

namespace test {
namespace {

const char* kScene = R"({"scene": "Layers", "objects": [
  {"id": "r", "name": "Below", "position": [100, 100], "size": [80, 80], "image": {"sprite": "panel"},
   "components": [{"type": "Recorder"}], "button": {"target": "r", "handler": "Ping"}},
  {"name": "Other", "children": [{"name": "Child"}]}
]})";

using DrawLayer = RuntimeFixture;

// A tree on a higher layer is drawn after, and touched before, everything of a lower one, even
// a scene loaded after it; on equal layers the usual order (persistent ones first, then the scene) stands.
TEST_F(DrawLayer, AHigherLayerDrawsAboveAndTakesTouchesFirst) {
    SceneObject& cover = rt.createObject("Cover");
    cover.size = {80, 80};
    cover.setPosition({100, 100, 0});
    cover.addComponent<Image>();
    rt.persistAcrossLoads(cover);
    rt.createObject("Cover child", &cover);  // kept with its parent
    rt.setLayer(cover, 5);
    load("Layers", kScene);
    journal().clear();

    std::vector<std::string> order;
    for (SceneObject* o : rt.objects()) order.push_back(o->name);
    EXPECT_EQ(order, (std::vector<std::string>{"Below", "Other", "Child", "Cover", "Cover child"}));
    EXPECT_FALSE(rt.pressAt(100, 100));  // the cover's picture takes it
    EXPECT_TRUE(journal().empty());

    rt.setLayer(cover, 0);
    EXPECT_EQ(rt.objects().front()->name, "Cover");
    EXPECT_TRUE(rt.pressAt(100, 100));
    EXPECT_EQ(journal().size(), 1u);
}

}  // namespace
}  // namespace test
