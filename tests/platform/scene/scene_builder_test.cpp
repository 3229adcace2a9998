/*
 * Tests how scene text in JSON becomes scene objects, and how bad text is refused. Two small
 * components, Wired and Listed, declare one field of each kind the tests need, and the helpers
 * listed() and scene() wrap given fields in a whole scene around them. Good scenes go through the
 * runtime and are checked by the pointers and values that were bound; bad ones go straight to
 * SceneBuilder, and the start of the message is compared. The last test loads one file again and
 * again while it and its sprites change on disk, comparing describe() texts with the first build.
 */
#include "platform/scene/scene_builder.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scene/runtime_fixture.hpp"
#include "support/temp_dir.hpp"

namespace test {
namespace {

// A component with one reference of each kind, for the binding errors.
class Wired : public Component {
public:
    SceneObject* target = nullptr;
    std::vector<SceneObject*> list;
    Button* button = nullptr;
    Sprite picture;
    // kGood leaves this field out, so the 1 must survive binding. A reference is stricter: a scene
    // without target is refused.
    float speed = 1;
    void bind(Binder& b) override {
        b.object("target", target);
        b.objects("list", list);
        b.button("button", button);
        b.sprite("picture", picture);
        b.number("speed", speed);
    }
    const OperationTable& operations() const override {
        // One table serves all Wired objects. It is static because the caller gets a reference to
        // it, and the operation's name in it is what a button's "handler" is matched against.
        static const OperationTable ops = {LUDO_OP(Wired, Go)};
        return ops;
    }
    // Does nothing, since the tests need only an operation that a button can name and a tap can
    // reach.
    void Go() {}
};

// A component with a list of named records and a handler that takes which record.
class Listed : public Component {
public:
    struct Seat {
        const char* name;
        SceneObject* chair = nullptr;
        int legs = 4;
    };
    // This order is also the order the file must keep: a file that gives "right" first is refused
    // at seats[0], even if both records are there.
    std::vector<Seat> seats{{"left"}, {"right"}};
    std::vector<int> pressed;
    void bind(Binder& b) override {
        std::vector<const char*> names;
        for (const Seat& s : seats) names.push_back(s.name);
        // The names fix how many records the list must have and what each is called. The callback
        // then binds record i through its own binder, so its fields are reported as
        // 'seats[1].chair' and not just 'chair'.
        b.list("seats", names, [this](Binder& e, std::size_t i) {
            e.object("chair", seats[i].chair);
            e.integer("legs", seats[i].legs);
        });
    }
    const OperationTable& operations() const override {
        // Sit is entered as taking a number and Stand as taking none. A button that leaves out the
        // number for Sit, or gives one to Stand, is refused when the scene is built.
        static const OperationTable ops = {LUDO_OP_WITH(Listed, Sit), LUDO_OP(Listed, Stand)};
        return ops;
    }
    void Sit(int seat) { pressed.push_back(seat); }
    // Records -1, which is no seat's index, so a tap that reached the wrong handler would show in
    // pressed.
    void Stand() { pressed.push_back(-1); }
};

// Makes a scene whose only variable parts are the seats and the button. Both are pasted in as raw
// JSON, so a case can also pass a wrong shape, such as an object where the list belongs. The
// button's target "l" is declared after it, so a reference to a later object must resolve too.
std::string listed(const std::string& seats,
                   const std::string& button = R"({"target": "l", "handler": "Sit", "argument": 1})") {
    return R"({"scene": "S", "objects": [
      {"id": "c", "name": "Chair"}, {"id": "d", "name": "Stool"},
      {"id": "p", "name": "Press", "button": )" +
           button + R"(},
      {"id": "l", "name": "Seats", "components": [{"type": "Listed", "fields": {"seats": )" +
           seats + "}}]}]}";
}
// Only the right seat gives its legs, so one record tests the default of 4 and the other a value
// read from the file.
const std::string kSeats = R"([{"name": "left", "chair": "c"}, {"name": "right", "chair": "d", "legs": 3}])";

// Makes a scene with one Wired component. fields is its whole "fields" value, and extra is pasted
// straight after the last object, so it must be empty or begin with a comma.
std::string scene(const std::string& fields, const std::string& extra = "") {
    return R"({"scene": "S", "objects": [
      {"id": "t", "name": "Target"},
      {"id": "b", "name": "Go", "button": {"target": "w", "handler": "Go"}},
      {"id": "w", "name": "Wiring", "components": [{"type": "Wired", "fields": )" +
           fields + "}]}" + extra + "]}";
}
// Has each reference but no speed; the list holds the target and the button's object, in that
// order.
const std::string kGood = R"({"target": "t", "list": ["t", "b"], "button": "b", "picture": "dice_1"})";

class SceneBuilderTest : public RuntimeFixture {
protected:
    SceneBuilderTest() {
        // The base class has already made rt by now. A type must be registered before a scene that
        // names it is built, or the build is refused as an unknown component type.
        rt.registry().add<Wired>("Wired");
        rt.registry().add<Listed>("Listed");
    }
    // Builds text that must fail and returns the message. The path given to the builder only has
    // to appear in the messages, as the text itself is passed in. The output list must stay empty
    // too, so objects made before the error was found are not handed out.
    std::string refuse(const std::string& text) {
        std::vector<std::unique_ptr<SceneObject>> out;
        std::string error;
        SceneBuilder b(rt, "scenes/s.json");
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a string.
        EXPECT_FALSE(b.buildFromText(text, "S", out, error)) << text;
        EXPECT_TRUE(out.empty());
        return error;
    }
};

TEST_F(SceneBuilderTest, BindsEveryDeclaredReference) {
    load("S", scene(kGood));
    auto* w = object("Wiring").getComponent<Wired>();
    // Compares addresses, so the field must point at the very object in the runtime and not at one
    // that is merely equal.
    EXPECT_EQ(w->target, &object("Target"));
    EXPECT_EQ(w->list.size(), 2u);
    EXPECT_EQ(w->button, object("Go").button);
    EXPECT_EQ(w->picture.name, "dice_1");
    EXPECT_EQ(w->speed, 1) << "a value the file leaves out keeps its default";
    // The tap goes by the name of the button's object, which here happens to be the same as its
    // handler's.
    EXPECT_TRUE(rt.tapByName("Go"));
}

// Each refusal names the file, the object, the component and the field, and builds nothing.
TEST_F(SceneBuilderTest, RefusesBadFilesWithOneClearMessage) {
    struct Case {
        std::string text, expected;
    };
    const std::string where = "scenes/s.json: object 'Wiring' (id 'w'), component 'Wired', field ";
    // An object without an id is named by its name alone, one with an id by both. The empty "list"
    // in many of these is no error: the cases with a bad button or picture get past it to the
    // field they mean to break.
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
        {R"({"scene": "S", "objects": [{"name": "x", "components": [{"type": "Wired", "wobble": 1}]}]})",
         "scenes/s.json: object 'x', component 'Wired': unknown key 'wobble'"},
        {R"({"scene": "S", "objects": [{"id": "i", "name": "x", "components": [{"type": "Wired", "fields": 1}]}]})",
         "scenes/s.json: object 'x' (id 'i'), component 'Wired': 'fields' must be an object"},
        {R"({"scene": "S", "objects": [{"name": "x", "wobble": 1}]})",
         "scenes/s.json: object 'x': unknown key 'wobble'"},
        {R"({"scene": "S", "objects": [{"name": "x", "display": {"stack": 1}}]})",
         "scenes/s.json: object 'x', display: 'stack' must be true or false"},
        {R"({"scene": "S", "objects": [{"name": "x", "display": {"glow": true}}]})",
         "scenes/s.json: object 'x', display: unknown key 'glow'"},
        {R"({"scene": "S", "objects": [{"name": "x", "display": true}]})",
         "scenes/s.json: object 'x': 'display' must be an object"},
        {R"({"scene": "S", "objects": [{"name": "x", "button": {"target": "x2", "handler": "Go"}}, {"id": "x2", "name": "y"}]})",
         "scenes/s.json: object 'x', button: no component of 'y' has an operation 'Go'"},
        {R"({"scene": "S", "objects": [{"id": "a", "name": "x"}, {"id": "a", "name": "y"}]})",
         "scenes/s.json: object 'y' (id 'a'): id used twice"},
        {R"({"scene": "Other", "objects": []})", "scenes/s.json: names scene 'Other', expected 'S'"},
        {R"([1, 2])", "scenes/s.json: the top level is not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string error = refuse(c.text);
        // Only the start is compared, so a message may go on, as after "malformed JSON: ". A
        // message shorter than expected still fails, since substr then returns all of it.
        EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << "got: " << error;
    }
}

TEST_F(SceneBuilderTest, BindsListsOfRecordsAndHandsAButtonItsNumber) {
    load("S", listed(kSeats));
    auto* l = object("Seats").getComponent<Listed>();
    EXPECT_EQ(l->seats[0].chair, &object("Chair"));
    EXPECT_EQ(l->seats[1].chair, &object("Stool"));
    EXPECT_EQ(l->seats[0].legs, 4) << "a value the record leaves out keeps its default";
    EXPECT_EQ(l->seats[1].legs, 3);
    EXPECT_TRUE(rt.tapByName("Press"));
    // A braced {1} makes a vector holding the single value 1. That is the "argument" from the
    // button, so Sit ran once and Stand did not.
    EXPECT_EQ(l->pressed, std::vector<int>{1});
}

// A list's records are checked as fields are, each refusal naming the record and its field.
TEST_F(SceneBuilderTest, RefusesBadListsAndArguments) {
    struct Case {
        std::string text, expected;
    };
    const std::string where = "scenes/s.json: object 'Seats' (id 'l'), component 'Listed', field ";
    const std::string button = "scenes/s.json: object 'Press' (id 'p'), button: ";
    // The seats cases use the good default button, and the button cases use the good kSeats, so
    // each scene has one fault. The argument 0 given to Stand is refused as well: what counts is
    // that the key is there, not its value.
    const Case cases[] = {
        {listed(R"([{"name": "left", "chair": "c"}])"), where + "'seats': must be a list of 2 records"},
        {listed(R"({"left": {"chair": "c"}})"), where + "'seats': must be a list of 2 records"},
        {listed(R"([{"name": "left", "chair": "c"}, 7])"), where + "'seats[1]': must be a record"},
        {listed(R"([{"name": "right", "chair": "d"}, {"name": "left", "chair": "c"}])"),
         where + "'seats[0]': must be the record named 'left'"},
        {listed(R"([{"chair": "c"}, {"name": "right", "chair": "d"}])"),
         where + "'seats[0]': must be the record named 'left'"},
        {listed(R"([{"name": "left", "chair": "c"}, {"name": "right"}])"),
         where + "'seats[1].chair': missing reference"},
        {listed(R"([{"name": "left", "chair": "x"}, {"name": "right", "chair": "d"}])"),
         where + "'seats[0].chair': no object with id 'x'"},
        {listed(R"([{"name": "left", "chair": "c", "arms": 2}, {"name": "right", "chair": "d"}])"),
         where + "'seats[0].arms': unknown field"},
        {listed(kSeats, R"({"target": "l", "handler": "Sit"})"),
         button + "operation 'Sit' needs an 'argument'"},
        {listed(kSeats, R"({"target": "l", "handler": "Stand", "argument": 0})"),
         button + "operation 'Stand' takes no argument"},
        {listed(kSeats, R"({"target": "l", "handler": "Sit", "argument": "one"})"),
         button + "'argument' must be a whole number"},
    };
    for (const Case& c : cases) {
        std::string error = refuse(c.text);
        EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << "got: " << error;
    }
}

TEST_F(SceneBuilderTest, MissingSceneFileIsRefused) {
    std::string error;
    EXPECT_FALSE(rt.loadSceneNow("No Such Scene", error));
    // The scene's name is turned into a file name in lower case with underscores. The message is
    // searched and not compared from its start, because the folder comes before the name.
    EXPECT_NE(error.find("no_such_scene.json: no such scene file"), std::string::npos) << error;
}

// Everything a build decides, object by object, as one text.
std::string describe(const Runtime& rt) {
    std::ostringstream d;
    // Prints "-" for a null pointer, so a lost reference shows as a difference in the text.
    auto at = [&](const SceneObject* o) -> std::string { return o ? o->name : "-"; };
    // The objects are written in the runtime's order, so a build that gives the same objects in
    // another order gives another text.
    for (const SceneObject* o : rt.objects()) {
        Vec3 p = o->localPosition();
        d << o->name << " tag=" << o->tag << " parent=" << at(o->parent()) << " at=" << p.x << "," << p.y
          << "," << p.z << " size=" << o->size.w << "x" << o->size.h << " shown=" << o->activeSelf();
        // Parts that an object may lack are written only when present, so a part gained or lost
        // changes the text as well.
        if (o->image)
            d << " image=" << o->image->sprite.name << "/" << int(o->image->tint[3]) << "/"
              << o->image->blocksInput;
        if (o->label)
            d << " label=" << o->label->text << "/" << o->label->fontSize << "/" << int(o->label->color[0])
              << "/" << int(o->label->align);
        // The two flags are written side by side: "01" is a button that is not interactable but
        // enabled. The target is a component, so its object's name is printed.
        if (o->button)
            d << " button=" << o->button->interactable << o->button->enabled << "/"
              << (o->button->target ? o->button->target->gameObject().name : "-") << "/"
              << o->button->handler;
        if (o->opacity) d << " opacity=" << o->opacity->alpha;
        if (o->trigger) d << " trigger=" << o->trigger->size.w << "x" << o->trigger->size.h;
        // Three flags in a row: Panel, with stack and count set, gives 101, and Box, with only
        // pulse, gives 010.
        d << " display=" << o->display.stack << o->display.pulse << o->display.count;
        d << " parts=" << o->components().size();
        // For the scene of the last test this gives "Target/3/Go/dice_1/3,Target,Panel,Go": the 3
        // after Target is the list's length, the later one the speed.
        if (auto* w = o->getComponent<Wired>()) {
            d << " wired=" << at(w->target) << "/" << w->list.size() << "/"
              << (w->button ? w->button->gameObject().name : "-") << "/" << w->picture.name << "/"
              << w->speed;
            for (const SceneObject* e : w->list) d << "," << e->name;
        }
        d << "\n";
    }
    return d.str();
}

// A scene file loaded again builds the same objects, sees a rewritten file, and is refused,
// with the message a first build gives, when an asset or a component type it needs is gone.
TEST(SceneBuilderFile, ALoadedAgainFileBuildsTheSameAndIsStillChecked) {
    namespace fs = std::filesystem;
    // The test deletes and rewrites assets, so it works on a folder of its own holding just the
    // two sprites its scene uses.
    TempDir dir;
    fs::create_directories(dir.file("scenes"));
    fs::create_directories(dir.file("sprites"));
    for (const char* sprite : {"dice_1", "dice_2"})
        fs::copy_file(std::string(LUDO_SOURCE_ASSETS) + "/sprites/" + sprite + ".png",
                      dir.file(std::string("sprites/") + sprite + ".png"));
    // Begins with a comma because scene() pastes it after the last object. It sets the parts that
    // describe() prints, mostly to values unlike the defaults, and nests Box so that a parent is
    // covered.
    const std::string extra = R"(,
      {"id": "p", "name": "Panel", "tag": "Shown", "position": [10, 20, 3], "size": [40, 30], "active": false,
       "image": {"sprite": "dice_2", "tint": "#ff000080", "blocksInput": false}, "opacity": 0.5,
       "label": {"text": "Hi", "size": 12, "color": "#102030", "align": "left"},
       "display": {"stack": true, "count": true},
       "children": [{"name": "Box", "position": [1, 2], "trigger": {"size": [5, 6]}, "display": {"pulse": true},
                     "button": {"interactable": false, "target": "w", "handler": "Go"}}]})";
    const std::string text = scene(
        R"({"target": "t", "list": ["t", "p", "b"], "button": "b", "picture": "dice_1", "speed": 3})", extra);
    { std::ofstream(dir.file("scenes/s.json")) << text; }
    QuietHost host;
    Runtime rt(RuntimeOptions{dir.path(), 1}, host);
    rt.devLog().toStderr = false;
    rt.registry().add<Wired>("Wired");
    std::string error;
    ASSERT_TRUE(rt.loadSceneNow("S", error)) << error;
    const std::string first = describe(rt);
    // Checks the first text itself, since all later loads are compared with it and could agree on
    // something wrong. Box gives two position numbers and no size, hence the 0 for z and 0x0.
    EXPECT_NE(first.find("Box tag= parent=Panel at=1,2,0 size=0x0 shown=1 button=01/Wiring/Go trigger=5x6"),
              std::string::npos)
        << first;
    for (int again = 0; again < 2; ++again) {
        ASSERT_TRUE(rt.loadSceneNow("S", error)) << error;
        EXPECT_EQ(describe(rt), first);
    }
    // Files and folders last changed long ago build the same, and every change below is noticed.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // The folders are set back too, because adding or removing an entry changes the folder's own
    // time.
    for (const char* path : {"scenes", "scenes/s.json", "sprites"})
        fs::last_write_time(dir.file(path), longAgo);
    for (int again = 0; again < 2; ++again) {
        ASSERT_TRUE(rt.loadSceneNow("S", error)) << error;
        EXPECT_EQ(describe(rt), first);
    }
    {
        std::string renamed = text;
        // The new name is as long as the old one, so the file's size stays the same and only its
        // content and time tell of the change. The id "p" is untouched, so the references to it
        // still resolve.
        renamed.replace(renamed.find("\"Panel\""), 7, "\"Pane2\"");
        std::ofstream(dir.file("scenes/s.json")) << renamed;
    }
    ASSERT_TRUE(rt.loadSceneNow("S", error)) << error;
    EXPECT_NE(describe(rt).find("Pane2 tag=Shown"), std::string::npos) << describe(rt);
    { std::ofstream(dir.file("scenes/s.json")) << text; }
    // The first text is back with its old length and its old time, yet the load must give Panel
    // again and not stay with Pane2.
    fs::last_write_time(dir.file("scenes/s.json"), longAgo);
    ASSERT_TRUE(rt.loadSceneNow("S", error)) << error;
    EXPECT_EQ(describe(rt), first);

    // What a first build in a fresh process says, for each damage.
    auto refusal = [&](Runtime& r) {
        // Builds from the text in memory, past loadSceneNow, but with the same path, so that the
        // two messages can be compared whole.
        std::vector<std::unique_ptr<SceneObject>> out;
        std::string message;
        EXPECT_FALSE(SceneBuilder(r, dir.file("scenes/s.json")).buildFromText(text, "S", out, message));
        return message;
    };
    // The scene file is unchanged here; only a sprite it names is gone, so a reload has to look at
    // the assets again.
    fs::remove(dir.file("sprites/dice_1.png"));
    EXPECT_FALSE(rt.loadSceneNow("S", error));
    EXPECT_EQ(error, refusal(rt));
    EXPECT_NE(error.find("field 'picture': no sprite named 'dice_1'"), std::string::npos) << error;
    // Only a file is a picture: a folder of its name is not, a link to one is.
    fs::create_directory(dir.file("sprites/dice_1.png"));
    EXPECT_FALSE(rt.loadSceneNow("S", error));
    EXPECT_NE(error.find("field 'picture': no sprite named 'dice_1'"), std::string::npos) << error;
    fs::remove(dir.file("sprites/dice_1.png"));
    fs::create_symlink(std::string(LUDO_SOURCE_ASSETS) + "/sprites/dice_1.png",
                       dir.file("sprites/dice_1.png"));
    ASSERT_TRUE(rt.loadSceneNow("S", error)) << error;
    EXPECT_EQ(describe(rt), first);
    // Removes the link and not the picture in the source tree that it points to. It has to go
    // first, as copy_file fails when the destination exists.
    fs::remove(dir.file("sprites/dice_1.png"));
    fs::copy_file(std::string(LUDO_SOURCE_ASSETS) + "/sprites/dice_1.png", dir.file("sprites/dice_1.png"));
    ASSERT_TRUE(rt.loadSceneNow("S", error)) << error;
    EXPECT_EQ(describe(rt), first);

    // Reads the same folder, where everything is whole again, so the unregistered Wired is the
    // only reason left to refuse.
    Runtime without(RuntimeOptions{dir.path(), 1}, host);
    without.devLog().toStderr = false;
    EXPECT_FALSE(without.loadSceneNow("S", error));
    EXPECT_EQ(error, refusal(without));
    EXPECT_NE(error.find("unknown component type 'Wired'"), std::string::npos) << error;
}

}  // namespace
}  // namespace test
