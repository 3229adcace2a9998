/*
 * Writes small JSON scenes as text and checks what becomes of them: either references end up in a
 * component's fields, or the build stops with a message. One helper wraps a set of fields in a
 * fixed scene of three objects, so most bad cases differ only in those fields. The fixture
 * registers the component type first, since the scenes name it. Refusals call the builder directly
 * on text, while the good scene goes through the fixture's load and the last test through the
 * runtime's loader by scene name.
 */
#include "platform/scene_builder.hpp"

#include "runtime_fixture.hpp"

namespace test {
namespace {

// A component with one reference of each kind, for the binding errors.
class Wired : public Component {
public:
    SceneObject* target = nullptr;
    std::vector<SceneObject*> list;
    Button* button = nullptr;
    Sprite picture;
    // The one field that kGood leaves out, so binding must leave the 1 alone when its key is
    // absent.
    float speed = 1;
    // These names are the keys the JSON "fields" may use, and errors quote them. A key not
    // declared here, such as "colour", is refused as an unknown field.
    void bind(Binder& b) override {
        b.object("target", target);
        b.objects("list", list);
        b.button("button", button);
        b.sprite("picture", picture);
        b.number("speed", speed);
    }
    // The button in scene() names the handler "Go", which is looked up among the operations of its
    // target's components. The table is static because a reference to it is returned.
    const OperationTable& operations() const override {
        static const OperationTable ops = {LUDO_OP(Wired, Go)};
        return ops;
    }
    void Go() {}
};

// Object b points at w, which comes later in the array, so references forward in the file must
// resolve. `extra` lands straight after the last object and inside the array, so further objects
// have to start with a comma.
std::string scene(const std::string& fields, const std::string& extra = "") {
    return R"({"scene": "S", "objects": [
      {"id": "t", "name": "Target"},
      {"id": "b", "name": "Go", "button": {"target": "w", "handler": "Go"}},
      {"id": "w", "name": "Wiring", "components": [{"type": "Wired", "fields": )" + fields + "}]}" +
           extra + "]}";
}
const std::string kGood = R"({"target": "t", "list": ["t", "b"], "button": "b", "picture": "dice_1"})";

class SceneBuilderTest : public RuntimeFixture {
protected:
    SceneBuilderTest() { rt.registry().add<Wired>("Wired"); }
    std::string refuse(const std::string& text) {
        std::vector<std::unique_ptr<SceneObject>> out;
        std::string error;
        // The text is passed in directly, so this path serves here as the prefix of the messages.
        // "S" in the call below is the name the scene must carry.
        SceneBuilder b(rt, "scenes/s.json");
        EXPECT_FALSE(b.buildFromText(text, "S", out, error)) << text;
        EXPECT_TRUE(out.empty());
        return error;
    }
};

TEST_F(SceneBuilderTest, BindsEveryDeclaredReference) {
    load("S", scene(kGood));
    auto* w = object("Wiring").getComponent<Wired>();
    EXPECT_EQ(w->target, &object("Target"));
    EXPECT_EQ(w->list.size(), 2u);
    EXPECT_EQ(w->button, object("Go").button);
    EXPECT_EQ(w->picture.name, "dice_1");
    EXPECT_EQ(w->speed, 1) << "a value the file leaves out keeps its default";
    EXPECT_TRUE(rt.tapByName("Go"));
}

// Each refusal names the file, the object, the component and the field, and builds nothing.
TEST_F(SceneBuilderTest, RefusesBadFilesWithOneClearMessage) {
    struct Case {
        std::string text, expected;
    };
    const std::string where = "scenes/s.json: object 'Wiring' (id 'w'), component 'Wired', field ";
    // Apart from the malformed text, each case has a single fault, so the result does not hang on
    // which check runs first. Objects without an id are named without the "(id ...)" part.
    const Case cases[] = {
        {R"({"scene": "S", "objects": [ {"name": "x",, ]})", "scenes/s.json: malformed JSON: "},
        {scene(R"({"list": [], "button": "b", "picture": "dice_1"})"), where + "'target': missing reference"},
        {scene(R"({"target": "nobody", "list": [], "button": "b", "picture": "dice_1"})"),
         where + "'target': no object with id 'nobody'"},
        {scene(R"({"target": "t", "list": ["t", "ghost"], "button": "b", "picture": "dice_1"})"),
         where + "'list': no object with id 'ghost'"},
        {scene(R"({"target": "t", "list": [], "button": "t", "picture": "dice_1"})"),
         where + "'button': object 't' has no button"},
        {scene(R"({"target": "t", "list": [], "button": "b", "picture": "dice_9"})"),
         where + "'picture': no sprite named 'dice_9' (no file sprites/dice_9.png)"},
        {scene(R"({"target": "t", "list": [], "button": "b", "picture": "../../etc/passwd"})"),
         where + "'picture': no sprite named '../../etc/passwd'"},
        {scene(R"({"target": 5, "list": [], "button": "b", "picture": "dice_1"})"),
         where + "'target': must be an object id"},
        {scene(R"({"target": "t", "list": [], "button": "b", "picture": "dice_1", "speed": "fast"})"),
         where + "'speed': must be a number"},
        {scene(R"({"target": "t", "list": [], "button": "b", "picture": "dice_1", "colour": "red"})"),
         where + "'colour': unknown field"},
        {R"({"scene": "S", "objects": [{"name": "x", "components": [{"type": "Gizmo"}]}]})",
         "scenes/s.json: object 'x': unknown component type 'Gizmo'"},
        {R"({"scene": "S", "objects": [{"name": "x", "wobble": 1}]})", "scenes/s.json: object 'x': unknown key 'wobble'"},
        {R"({"scene": "S", "objects": [{"name": "x", "button": {"target": "x2", "handler": "Go"}}, {"id": "x2", "name": "y"}]})",
         "scenes/s.json: object 'x', button: no component of 'y' has an operation 'Go'"},
        {R"({"scene": "S", "objects": [{"id": "a", "name": "x"}, {"id": "a", "name": "y"}]})",
         "scenes/s.json: object 'y' (id 'a'): id used twice"},
        {R"({"scene": "Other", "objects": []})", "scenes/s.json: names scene 'Other', expected 'S'"},
        {R"([1, 2])", "scenes/s.json: the top level is not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string error = refuse(c.text);
        // Only the start is compared, so an expected text may stop early: after "malformed JSON: "
        // whatever the parser adds is accepted. An error shorter than that makes substr return all
        // of it, and the comparison fails.
        EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << "got: " << error;
    }
}

TEST_F(SceneBuilderTest, MissingSceneFileIsRefused) {
    std::string error;
    EXPECT_FALSE(rt.loadSceneNow("No Such Scene", error));
    // The scene name becomes a file name in lower case with underscores: "No Such Scene" gives
    // no_such_scene.json.
    EXPECT_NE(error.find("no_such_scene.json: no such scene file"), std::string::npos) << error;
}

}  // namespace
}  // namespace test
