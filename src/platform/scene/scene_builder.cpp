/*
 * Turns a scene's JSON text into scene objects with their components attached and wired, or into a
 * single message saying where the file is wrong. The work runs in two passes over the parsed
 * document: the first creates the object tree, registers ids and queues what still needs wiring,
 * the second resolves references, so an object may refer to one that comes later in the file. In
 * the second pass a binder is handed to each component, which asks it for its fields by name; the
 * binder checks type, target and asset, and notes which names were asked for. The first failure is
 * kept and travels up as false through the callers. The caller's output list is written only after
 * both passes have succeeded.
 */
#include "platform/scene/scene_builder.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

namespace {
using json = nlohmann::json;

// Collects the parser's complaint, with its position, without exceptions.
struct ErrorSax : nlohmann::json_sax<json> {
    std::string message;
    // The value events accept whatever comes and store nothing; their true answer keeps the parser
    // going until it meets the syntax error.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // Returning false stops the parse here, so the message is that of the first error.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        message = ex.what();
        return false;
    }
};

// The member `key` of an object node, or nothing: one lookup where contains() and [] would
// make two.
// The key as a view: the object's map compares it with each key it passes without measuring it
// again.
const json* member(const json& node, std::string_view key) {
    // The pointer leads into the parsed document and is good only while that document lives
    // unchanged.
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// Accepts a bare file name without extension. No slash passes and no leading dot, so a name such
// as "../x" cannot lead out of the asset folder it is joined to, while "pawn red-2" is fine. The
// cast to unsigned char is needed because isalnum is undefined for negative char values.
bool isPlainAssetName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ' '))
            return false;
    return true;
}

// stat follows links, so a link to a regular file counts as one; a path that cannot be looked at
// counts as missing.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names of the regular files in a folder (none when it cannot be read). A scene names some
// forty pictures and sounds: one listing of their folder is far cheaper than a look at each.
std::unordered_set<std::string> filesIn(const std::string& folder) {
    std::unordered_set<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // A link, or an entry the folder's file system does not type, is looked at itself.
        const bool regular = e->d_type == DT_REG || ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) &&
                                                     fileExists(folder + "/" + name));
        if (regular) names.insert(name);
    }
    ::closedir(dir);
    return names;
}

// Named where a member not in an object's list is looked up: it is not constant, so such a
// lookup does not compile.
void notAnObjectMember() {}

// Reads #rrggbb or #rrggbbaa into four bytes, and leaves `out` untouched when it refuses the
// value.
bool parseColor(const json& v, unsigned char out[4]) {
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Checked before any conversion: stoi throws on text with no hex digit in front and would
    // accept a sign.
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    // Byte i sits at character 1 + 2 * i. For "#ff8000", of length 7, the places 1, 3 and 5 give
    // 255, 128 and 0; place 7 is past the end, so alpha becomes 255, opaque. With nine characters
    // place 7 holds the alpha digits.
    for (int i = 0; i < 4; ++i)
        out[i] = 1 + 2 * i < static_cast<int>(s.size())
                     ? static_cast<unsigned char>(std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16))
                     : 255;
    return true;
}

// Reads a list of minN to maxN numbers; maxN must not exceed 3, the room in `out`. Places the list
// does not reach keep the caller's value, which is how [x, y] leaves z at the 0 it was set to. On
// false, some leading places may already be overwritten.
bool readVec(const json& v, std::size_t minN, std::size_t maxN, float out[3]) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

// What the first pass leaves for the second: an object and the JSON it came from. The nodes point
// into the parsed document, so it must outlive the binding; the components are owned by their
// object.
struct Pending {
    SceneObject* object;
    const json* node;
    std::vector<std::pair<Component*, const json*>> components;  // with their "type" node
};

// The state of one scene's build. Objects stay owned here until a successful caller moves them
// out, so dropping the Build after a failure frees whatever had been made.
class Build {
public:
    Build(Runtime& rt, const std::string& path) : rt_(rt), path_(path) {}

    // The first failure only; later ones, which may just follow from it, do not replace it.
    std::string error;
    // In creation order, a parent ahead of its children.
    std::vector<std::unique_ptr<SceneObject>> objects;

    // Always answers false, so a check can report and give up in one `return fail(...)`.
    bool fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = path_ + ": " + where + (where.empty() ? "" : ": ") + what;
        return false;
    }
    static std::string objectWhere(const SceneObject* o, std::string_view id) {
        std::string w = "object '" + (o ? o->name : std::string("?")) + "'";
        if (!id.empty()) w.append(" (id '").append(id).append("')");
        return w;
    }
    // Where in the file a complaint points: an object (with its id), and within it a component
    // or a part. Put into words only when something is wrong: every object of every scene built
    // has one.
    struct Where {
        // The id, component and part are views, not copies: the strings behind them must live
        // until text() has been called.
        const SceneObject* object = nullptr;
        std::string_view id;
        std::string_view component;  // a component's type
        std::string_view part;       // ", button", ", image" ...
        // Returns a narrowed copy, so one Where made per object serves all the checks on it.
        Where in(std::string_view p) const {
            Where w = *this;
            w.part = p;
            return w;
        }
        Where of(std::string_view type) const {
            Where w = *this;
            w.component = type;
            return w;
        }
        std::string text() const {
            std::string w = objectWhere(object, id);
            if (!component.empty()) w.append(", component '").append(component).append("'");
            return w.append(part);
        }
    };
    bool fail(const Where& where, const std::string& what) {
        if (error.empty()) error = path_ + ": " + where.text() + ": " + what;
        return false;
    }

    // Unknown keys are refused at each level of the file, so a misspelt one is reported instead of
    // being silently ignored.
    bool run(const json& doc, const std::string& expectedName) {
        if (!doc.is_object()) return fail("", "the top level is not a JSON object");
        for (auto& [k, v] : doc.items())
            if (k != "scene" && k != "objects") return fail("", "unknown key '" + k + "'");
        // contains() comes first because [] on a constant JSON object must not be used with a key
        // it lacks.
        if (!doc.contains("scene") || !doc["scene"].is_string())
            return fail("", "'scene' must be the scene's name as text");
        if (doc["scene"].get<std::string>() != expectedName)
            return fail(
                "", "names scene '" + doc["scene"].get<std::string>() + "', expected '" + expectedName + "'");
        if (!doc.contains("objects") || !doc["objects"].is_array())
            return fail("", "'objects' must be a list of objects");
        for (const json& node : doc["objects"])
            if (!create(node, nullptr, 0)) return false;
        // Binding waits until the whole tree exists: ids are then all known, and so are the
        // components that a reference may ask an object for.
        for (Pending& p : pending_)
            if (!bindObject(p)) return false;
        return true;
    }

    SceneObject* byId(const std::string& id) const {
        auto it = ids_.find(id);
        return it == ids_.end() ? nullptr : it->second;
    }
    // Answers by reference, hence the static string for an object that was given no id.
    const std::string& idOf(const SceneObject* o) const {
        static const std::string none;
        auto it = idOfObject_.find(o);
        return it == idOfObject_.end() ? none : it->second;
    }
    // The folder is listed on its first use and the answer kept for this build, so a file added
    // meanwhile is not seen. A folder that cannot be read gives an empty listing, and each asset
    // in it is then reported missing. The name comes without its extension: "pawn" with ".png" is
    // looked up as "pawn.png".
    bool assetExists(const std::string& folder, const std::string& name, const char* ext) {
        if (!isPlainAssetName(name)) return false;
        auto listed = folderFiles_.find(folder);
        if (listed == folderFiles_.end())
            listed = folderFiles_.emplace(folder, filesIn(rt_.options().assetDir + "/" + folder)).first;
        return listed->second.count(name + ext) != 0;
    }
    // Names the file a missing asset would be, so a broken installation says what to restore.
    static std::string missingAsset(const std::string& what, const std::string& folder,
                                    const std::string& name, const char* ext) {
        // The file path is added only for a name that could be a file here; for any other, the
        // quoted name already shows what is wrong.
        std::string m = "no " + what + " named '" + name + "'";
        if (isPlainAssetName(name)) m += " (no file " + folder + "/" + name + ext + ")";
        return m;
    }

private:
    // Bounds the recursion of create(). Roots have depth 0, so an object at depth 64 is still
    // built and one at 65 refuses the scene.
    static constexpr int kMaxDepth = 64;

    // Makes one object with its built-in parts and components, queues it for binding, then
    // recurses into its children. Whatever points at other objects is left to bindObject().
    bool create(const json& node, SceneObject* parent, int depth) {
        if (depth > kMaxDepth) return fail("", "objects nested deeper than 64 levels");
        if (!node.is_object()) return fail("", "an entry of 'objects' or 'children' is not an object");
        // Each member is found in one pass over the object's own, which also finds an unknown one.
        static constexpr std::array<std::string_view, 14> allowed = {
            "name",  "id",     "tag",     "position", "size",    "active",     "image",
            "label", "button", "opacity", "trigger",  "display", "components", "children"};
        // One place per name in `allowed`, at the same index; null means the object does not give
        // that member.
        std::array<const json*, allowed.size()> members{};
        // Kept for later rather than reported at once, so that the message can name the object and
        // its id.
        const std::string* unknownKey = nullptr;
        for (auto& [k, v] : node.items()) {
            const auto known = std::find(allowed.begin(), allowed.end(), k);
            if (known != allowed.end())
                members[static_cast<std::size_t>(known - allowed.begin())] = &v;
            else if (!unknownKey)
                unknownKey = &k;
        }
        // The member by its name, its place in `allowed` found when this compiles.
        struct Slot {
            std::size_t at;
            consteval Slot(const char* key)
                : at(static_cast<std::size_t>(
                      std::find(allowed.begin(), allowed.end(), std::string_view(key)) - allowed.begin())) {
                if (at == allowed.size()) notAnObjectMember();
            }
        };
        // The index is fixed at compile time: own("size") reads members[4] with no search at run
        // time.
        auto own = [&members](Slot slot) { return members[slot.at]; };
        const json* name = own("name");
        if (!name || !name->is_string()) return fail("", "an object has no 'name' text");
        auto object = std::make_unique<SceneObject>(rt_, rt_.takeObjectId(), name->get<std::string>());
        SceneObject* o = object.get();
        // Ownership goes to the list before the object is filled in. `o` stays good as the list
        // grows, since only the owning pointers move, not the objects.
        objects.push_back(std::move(object));
        o->setParent(parent);
        std::string id;
        if (const json* given = own("id")) {
            if (!given->is_string() || given->get_ref<const std::string&>().empty())
                return fail(objectWhere(o, ""), "'id' must be a non-empty text");
            id = given->get<std::string>();
            // A second use of an id is refused because a reference to it would have two possible
            // targets. The map the other way round serves the messages.
            if (!ids_.try_emplace(id, o).second) return fail(objectWhere(o, id), "id used twice");
            idOfObject_[o] = id;
        }
        // Views the local `id`, so it must not be kept beyond this call; bindObject() makes its
        // own from the stored id.
        const Where where{o, id, {}, {}};
        if (unknownKey) return fail(where, "unknown key '" + *unknownKey + "'");
        float v3[3] = {0, 0, 0};
        if (const json* tag = own("tag")) {
            if (!tag->is_string()) return fail(where, "'tag' must be text");
            o->tag = tag->get<std::string>();
        }
        if (const json* position = own("position")) {
            if (!readVec(*position, 2, 3, v3)) return fail(where, "'position' must be [x, y] or [x, y, z]");
            o->setLocalPosition({v3[0], v3[1], v3[2]});
        }
        if (const json* size = own("size")) {
            // Zero is allowed for an object's size, whereas the trigger box below needs both sides
            // above zero.
            float s[3] = {0, 0, 0};
            if (!readVec(*size, 2, 2, s) || s[0] < 0 || s[1] < 0)
                return fail(where, "'size' must be [w, h], not negative");
            o->size = {s[0], s[1]};
        }
        if (const json* active = own("active")) {
            if (!active->is_boolean()) return fail(where, "'active' must be true or false");
            o->setActive(active->get<bool>());
        }
        if (const json* image = own("image"); image && !makeImage(*o, *image, where)) return false;
        if (const json* label = own("label"); label && !makeLabel(*o, *label, where)) return false;
        if (const json* given = own("button")) {
            const json& b = *given;
            if (!b.is_object()) return fail(where, "'button' must be an object");
            for (auto& [k, v] : b.items())
                if (k != "target" && k != "handler" && k != "argument" && k != "interactable" &&
                    k != "enabled")
                    return fail(where.in(", button"), "unknown key '" + k + "'");
            // Only the two switches are read in this pass. Target and handler have to wait, as the
            // target may be an object further down the file.
            Button& button = o->addComponent<Button>();
            for (const char* f : {"interactable", "enabled"}) {
                if (!b.contains(f)) continue;
                if (!b[f].is_boolean())
                    return fail(where.in(", button"), std::string("'") + f + "' must be true or false");
                (std::string(f) == "interactable" ? button.interactable : button.enabled) = b[f].get<bool>();
            }
        }
        if (const json* opacity = own("opacity")) {
            const json& a = *opacity;
            if (!a.is_number() || a.get<float>() < 0 || a.get<float>() > 1)
                return fail(where, "'opacity' must be a number from 0 to 1");
            o->addComponent<OpacityGroup>().alpha = a.get<float>();
        }
        if (const json* trigger = own("trigger")) {
            const json& t = *trigger;
            float s[3] = {0, 0, 0};
            // Exactly one member, and that one "size": this also rules out unknown keys without a
            // loop over them.
            if (!t.is_object() || t.size() != 1 || !t.contains("size") || !readVec(t["size"], 2, 2, s) ||
                s[0] <= 0 || s[1] <= 0)
                return fail(where, "'trigger' must be {\"size\": [w, h]} with a positive size");
            o->addComponent<TriggerBox>().size = {s[0], s[1]};
        }
        if (const json* display = own("display"); display && !readDisplayHints(*display, o->display, where))
            return false;
        Pending p{o, &node, {}};
        if (const json* components = own("components")) {
            const json& list = *components;
            if (!list.is_array()) return fail(where, "'components' must be a list");
            for (const json& c : list) {
                const json* typeName = c.is_object() ? member(c, "type") : nullptr;
                if (!typeName || !typeName->is_string()) return fail(where, "a component has no 'type' text");
                const std::string type = typeName->get<std::string>();
                for (auto& [k, v] : c.items())
                    if (k != "type" && k != "fields") return fail(where.of(type), "unknown key '" + k + "'");
                // The registry answers with an empty pointer for a type name it does not know.
                auto made = rt_.registry().make(type);
                if (!made) return fail(where, "unknown component type '" + type + "'");
                // Taken before the component is moved into its object, which owns it from then on;
                // the second pass needs the plain pointer.
                Component* raw = made.get();
                o->adopt(std::move(made));
                p.components.emplace_back(raw, &c);
            }
        }
        // Queued ahead of the children, so binding goes through the objects in the same
        // parent-first order as creation.
        pending_.push_back(p);
        if (const json* children = own("children")) {
            if (!children->is_array()) return fail(where, "'children' must be a list");
            for (const json& child : *children)
                if (!create(child, o, depth + 1)) return false;
        }
        return true;
    }

    // Picks the flag to write by key, so checking for an unknown key and for a boolean is done
    // once for all of them. A hint that is not given keeps the value it had.
    bool readDisplayHints(const json& v, DisplayHints& hints, const Where& where) {
        if (!v.is_object()) return fail(where, "'display' must be an object");
        for (auto& [k, val] : v.items()) {
            bool* flag = k == "stack"   ? &hints.stack
                         : k == "pulse" ? &hints.pulse
                         : k == "count" ? &hints.count
                                        : nullptr;
            if (!flag) return fail(where.in(", display"), "unknown key '" + k + "'");
            if (!val.is_boolean()) return fail(where.in(", display"), "'" + k + "' must be true or false");
            *flag = val.get<bool>();
        }
        return true;
    }

    bool makeImage(SceneObject& o, const json& v, const Where& where) {
        if (!v.is_object()) return fail(where, "'image' must be an object");
        Image& image = o.addComponent<Image>();
        for (auto& [k, val] : v.items()) {
            if (k == "sprite") {
                if (!val.is_string()) return fail(where.in(", image"), "'sprite' must be a sprite name");
                image.sprite.name = val.get<std::string>();
                // Looked up while building, so a missing picture refuses the scene with the file's
                // name instead of showing up later in play.
                if (!assetExists("sprites", image.sprite.name, ".png"))
                    return fail(where.in(", image"),
                                missingAsset("sprite", "sprites", image.sprite.name, ".png"));
            } else if (k == "tint") {
                if (!parseColor(val, image.tint))
                    return fail(where.in(", image"), "'tint' must be #rrggbb or #rrggbbaa");
            } else if (k == "blocksInput") {
                if (!val.is_boolean())
                    return fail(where.in(", image"), "'blocksInput' must be true or false");
                image.blocksInput = val.get<bool>();
            } else {
                return fail(where.in(", image"), "unknown key '" + k + "'");
            }
        }
        return true;
    }

    bool makeLabel(SceneObject& o, const json& v, const Where& where) {
        if (!v.is_object()) return fail(where, "'label' must be an object");
        Label& label = o.addComponent<Label>();
        for (auto& [k, val] : v.items()) {
            if (k == "text") {
                if (!val.is_string()) return fail(where.in(", label"), "'text' must be text");
                label.text = val.get<std::string>();
            } else if (k == "size") {
                // Zero is refused along with negative sizes.
                if (!val.is_number() || val.get<float>() <= 0)
                    return fail(where.in(", label"), "'size' must be a positive number");
                label.fontSize = val.get<float>();
            } else if (k == "color") {
                if (!parseColor(val, label.color))
                    return fail(where.in(", label"), "'color' must be #rrggbb or #rrggbbaa");
            } else if (k == "align") {
                std::string a = val.is_string() ? val.get<std::string>() : "";
                if (a == "left")
                    label.align = Label::Align::Left;
                else if (a == "center")
                    label.align = Label::Align::Center;
                else if (a == "right")
                    label.align = Label::Align::Right;
                else
                    return fail(where.in(", label"), "'align' must be left, center or right");
            } else {
                return fail(where.in(", label"), "unknown key '" + k + "'");
            }
        }
        return true;
    }

    // Defined after FileBinder, which it uses and which in turn needs this class complete.
    bool bindObject(Pending& p);

    Runtime& rt_;
    // A reference: the path string given to the constructor must outlive the build.
    const std::string& path_;
    std::unordered_map<std::string, SceneObject*> ids_;
    std::unordered_map<const SceneObject*, std::string> idOfObject_;
    // Each asset folder's files, listed when the build first looks in it.
    std::unordered_map<std::string, std::unordered_set<std::string>> folderFiles_;
    // Filled by create() and worked through by run() in the same order.
    std::vector<Pending> pending_;
};

// Binds one component's declared fields from its "fields" object.
class FileBinder : public Binder {
public:
    // `fields` may be null when the component has no "fields" object: references are then reported
    // missing, while plain values keep their defaults. The prefix is set only for a record inside
    // a list.
    FileBinder(Build& build, const json* fields, const Build::Where& where, std::string prefix = {})
        : build_(build), fields_(fields), where_(where), prefix_(std::move(prefix)) {}

    bool ok() const { return failed_.empty(); }
    const std::string& failure() const { return failed_; }
    // Fields the file gives that the component does not declare.
    std::string unknownField() const {
        // Meaningful only after the component has bound, since names count as declared by having
        // been asked for. It gives the first key of the file that nobody asked for.
        if (!fields_) return {};
        for (auto& [k, v] : fields_->items())
            if (!used_.count(k)) return k;
        return {};
    }

    // References are required: an absent one fails the scene. After a failure the reference is set
    // to null, but the objects are then dropped with the build.
    void object(const char* f, SceneObject*& ref) override { ref = resolve(f, value(f, true)); }
    // The list is gathered aside and replaces the component's only when each entry has been
    // resolved. An empty list in the file is accepted and empties it.
    void objects(const char* f, std::vector<SceneObject*>& ref) override {
        const json* v = value(f, true);
        if (!v) return;
        if (!v->is_array()) return bad(f, "must be a list of object ids");
        std::vector<SceneObject*> list;
        list.reserve(v->size());
        for (const json& e : *v) {
            SceneObject* o = resolve(f, &e);
            if (!o) return;
            list.push_back(o);
        }
        ref = std::move(list);
    }
    void button(const char* f, Button*& ref) override { ref = part<Button>(f, "button"); }
    void image(const char* f, Image*& ref) override { ref = part<Image>(f, "image"); }
    void label(const char* f, Label*& ref) override { ref = part<Label>(f, "label"); }
    void opacity(const char* f, OpacityGroup*& ref) override { ref = part<OpacityGroup>(f, "opacity group"); }
    // The name is written only once the file is known to exist.
    void sprite(const char* f, Sprite& ref) override {
        const json* v = value(f, true);
        if (v) asset(f, *v, "sprites", ".png", "sprite", ref.name);
    }
    void sprites(const char* f, std::vector<Sprite>& ref) override {
        const json* v = value(f, true);
        if (!v) return;
        if (!v->is_array()) return bad(f, "must be a list of sprite names");
        std::vector<Sprite> list;
        for (const json& e : *v) {
            Sprite s;
            if (!asset(f, e, "sprites", ".png", "sprite", s.name)) return;
            list.push_back(s);
        }
        ref = std::move(list);
    }
    void clip(const char* f, SoundClip& ref) override {
        const json* v = value(f, true);
        if (v) asset(f, *v, "sounds", ".ogg", "sound clip", ref.name);
    }
    // Plain values are optional: an absent field leaves `out` as the component had it. The same
    // holds for integer, flag and text.
    void number(const char* f, float& out) override {
        const json* v = value(f, false);
        if (!v) return;
        if (!v->is_number()) return bad(f, "must be a number");
        out = v->get<float>();
    }
    void integer(const char* f, int& out) override {
        const json* v = value(f, false);
        if (!v) return;
        // The check is on how the number is written: 3 passes, 3.0 is a fraction to the parser and
        // is refused.
        if (!v->is_number_integer()) return bad(f, "must be a whole number");
        out = v->get<int>();
    }
    void flag(const char* f, bool& out) override {
        const json* v = value(f, false);
        if (!v) return;
        if (!v->is_boolean()) return bad(f, "must be true or false");
        out = v->get<bool>();
    }
    void text(const char* f, std::string& out) override {
        const json* v = value(f, false);
        if (!v) return;
        if (!v->is_string()) return bad(f, "must be text");
        out = v->get<std::string>();
    }
    // Binds a list whose length and order the component fixes. For names "a" and "b" the file must
    // hold two records, the first with "name" "a", the second with "b". `entry` gets the index and
    // a binder of its own for that record, so a swapped, extra or missing record is reported
    // rather than bound to the wrong entry.
    void list(const char* f, const std::vector<const char*>& names,
              const std::function<void(Binder&, std::size_t)>& entry) override {
        const json* v = value(f, true);
        if (!v) return;
        if (!v->is_array() || v->size() != names.size())
            return bad(f, "must be a list of " + std::to_string(names.size()) + " records");
        for (std::size_t i = 0; i < names.size(); ++i) {
            const json& e = (*v)[i];
            const std::string at = std::string(f) + "[" + std::to_string(i) + "]";
            if (!e.is_object()) return bad(at.c_str(), "must be a record");
            const json* name = member(e, "name");
            if (!name || !name->is_string() || name->get_ref<const std::string&>() != names[i])
                return bad(at.c_str(), std::string("must be the record named '") + names[i] + "'");
            // Same place and build as the outer binder, with a longer prefix, so a complaint about
            // a field x in the fourth record of "pawns" reads 'pawns[3].x'. Lists within records
            // extend it further.
            FileBinder inner(build_, &e, where_, prefix_ + at + ".");
            // The name is checked here and not asked for by `entry`; unmarked, it would be
            // reported as unknown.
            inner.used_.insert("name");
            entry(inner, i);
            // The inner text already says where it happened, so it is passed on as it is; bad()
            // would put the place in front again.
            if (!inner.ok()) return fail(inner.failure());
            const std::string unknown = inner.unknownField();
            if (!unknown.empty()) return bad((at + "." + unknown).c_str(), "unknown field");
        }
    }

private:
    // After a failure this answers null for the remaining fields, so a component's bind() can run
    // to its end without checks of its own and the first complaint stands. The name is marked as
    // used even if the file lacks it. A field given as JSON null does count as given, and then
    // fails its type check.
    const json* value(const char* f, bool required) {
        if (!failed_.empty()) return nullptr;
        used_.insert(f);
        if (const json* v = fields_ ? member(*fields_, f) : nullptr) return v;
        if (required) bad(f, "missing reference");
        return nullptr;
    }
    void bad(const char* f, const std::string& what) {
        if (failed_.empty()) failed_ = where_.text() + ", field '" + prefix_ + f + "': " + what;
    }
    void fail(const std::string& failure) {
        if (failed_.empty()) failed_ = failure;
    }
    // A null node passes through without a word, because value() has already complained about it.
    SceneObject* resolve(const char* f, const json* v) {
        if (!v) return nullptr;
        if (!v->is_string()) {
            bad(f, "must be an object id");
            return nullptr;
        }
        SceneObject* o = build_.byId(v->get_ref<const std::string&>());
        if (!o) bad(f, "no object with id '" + v->get<std::string>() + "'");
        return o;
    }
    // Finds a component by way of its object: the file gives the object's id, and the type asked
    // for picks the component on it. This works whatever the order in the file, because components
    // are attached in the first pass.
    template <class T>
    T* part(const char* f, const char* what) {
        SceneObject* o = resolve(f, value(f, true));
        if (!o) return nullptr;
        T* p = o->getComponent<T>();
        if (!p) bad(f, "object '" + build_.idOf(o) + "' has no " + what);
        return p;
    }
    // True only when `out` has been written; otherwise the complaint is already recorded.
    bool asset(const char* f, const json& v, const char* folder, const char* ext, const char* what,
               std::string& out) {
        if (!v.is_string()) {
            bad(f, std::string("must be a ") + what + " name");
            return false;
        }
        if (!build_.assetExists(folder, v.get_ref<const std::string&>(), ext)) {
            bad(f, Build::missingAsset(what, folder, v.get<std::string>(), ext));
            return false;
        }
        out = v.get<std::string>();
        return true;
    }

    Build& build_;
    const json* fields_;
    // A copy, but its views still point at the id and type strings of the caller, which must
    // outlive the binder.
    Build::Where where_;
    std::string prefix_;  // "pawns[3]." within a list's record
    std::string failed_;
    // Names asked for so far, given in the file or not; unknownField() compares the file's keys
    // with them.
    std::unordered_set<std::string> used_;
};

// The second pass for one object: first its button's operation, then its components' fields in
// file order.
bool Build::bindObject(Pending& p) {
    const Where where{p.object, idOf(p.object), {}, {}};
    if (const json* given = member(*p.node, "button")) {
        const json& b = *given;
        // Relies on create() having attached a Button for this same "button" node.
        Button* button = p.object->button;
        // A button with neither key is allowed and stays without an operation.
        if (b.contains("handler") || b.contains("target")) {
            if (!b.contains("handler") || !b["handler"].is_string() || !b.contains("target") ||
                !b["target"].is_string())
                return fail(where.in(", button"),
                            "needs both 'target' (an object id) and 'handler' (an operation name)");
            SceneObject* target = byId(b["target"].get<std::string>());
            if (!target)
                return fail(where.in(", button"),
                            "no object with id '" + b["target"].get<std::string>() + "'");
            const std::string handler = b["handler"].get<std::string>();
            const Operation* op = nullptr;
            // Components are asked in order and the first that has the operation becomes the
            // target, so of two offering the same name the earlier one wins. `op` is valid below
            // because the loop leaves it at that match.
            for (auto& c : target->components())
                if ((op = c->findOperation(handler))) {
                    button->target = c.get();
                    break;
                }
            if (!button->target)
                return fail(where.in(", button"),
                            "no component of '" + target->name + "' has an operation '" + handler + "'");
            // An operation that takes a number (which pawn) is given it by the button.
            const json* argument = member(b, "argument");
            if (argument && !argument->is_number_integer())
                return fail(where.in(", button"), "'argument' must be a whole number");
            // Compares the two as yes or no: an argument must be given exactly when the operation
            // takes one. Given but not taken, the sides are false and true, they differ, and the
            // message is "takes no argument"; when both or neither hold, they are equal and
            // binding goes on.
            if (!argument != !op->callWith)
                return fail(where.in(", button"),
                            "operation '" + handler + "' " +
                                (argument ? "takes no argument" : "needs an 'argument'"));
            if (argument) button->argument = argument->get<int>();
            button->handler = handler;
        }
    }
    for (auto& [component, node] : p.components) {
        // get_ref rather than get: Where keeps only a view, and a copied string would be gone by
        // the time the binder words a complaint.
        const Where cwhere = where.of((*node)["type"].get_ref<const std::string&>());
        const json* fields = member(*node, "fields");
        if (fields && !fields->is_object()) return fail(cwhere, "'fields' must be an object");
        FileBinder binder(*this, fields, cwhere);
        // The component drives this: it names its fields one by one and the binder fills them in.
        component->bind(binder);
        if (!binder.ok()) {
            // The failure already names object, component and field, so only the file's path is
            // put in front.
            if (error.empty()) error = path_ + ": " + binder.failure();
            return false;
        }
        std::string unknown = binder.unknownField();
        // The joined text is a temporary that Where merely views; it lasts until the end of this
        // statement, by when fail() has copied it into the error.
        if (!unknown.empty()) return fail(cwhere.in(", field '" + unknown + "'"), "unknown field");
    }
    return true;
}

}  // namespace

bool SceneBuilder::buildFromText(const std::string& text, const std::string& expectedName,
                                 std::vector<std::unique_ptr<SceneObject>>& out, std::string& error) {
    // With exceptions switched off, malformed text gives a discarded value instead of a throw. The
    // document is declared before the build, whose queued nodes point into it, and so outlives it.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        // Parsed again only to say where, with the parser's own message.
        ErrorSax sax;
        json::sax_parse(text, &sax);
        error = path_ + ": malformed JSON" + (sax.message.empty() ? "" : ": " + sax.message);
        return false;
    }
    Build build(runtime_, path_);
    if (!build.run(doc, expectedName)) {
        error = build.error;
        // Objects of a refused scene never woke; drop them without callbacks.
        return false;
    }
    // `out` is replaced only here; after a refusal it holds what it held before.
    out = std::move(build.objects);
    return true;
}

// Loads the file's text with checks on kind and size, then hands it to buildFromText().
bool SceneBuilder::build(const std::string& expectedName, std::vector<std::unique_ptr<SceneObject>>& out,
                         std::string& error) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path_ + ": no such scene file";
        return false;
    }
    // Tested before the buffer of that size is allocated.
    if (static_cast<std::size_t>(st.st_size) > kMaxFileSize) {
        error = path_ + ": larger than " + std::to_string(kMaxFileSize) + " bytes";
        return false;
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        error = path_ + ": cannot be read";
        return false;
    }
    // Read in one go at the size the file had; whatever it grew by since comes after.
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Cuts the text to what was really read, in case the file has become shorter since its size
    // was taken.
    text.resize(static_cast<std::size_t>(in.gcount()));
    // Still good only when the full size was read, so there may be more. If the file had 100 bytes
    // and now has 130, the first read takes 100; the next one fails at the end with 30 bytes in
    // hand, which are still appended, and the one after brings none and ends the loop.
    if (in) {
        char more[4096];
        while (in.read(more, sizeof more) || in.gcount() > 0)
            text.append(more, static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end sets the end and fail marks but not bad(), so only a real read error is
    // reported here.
    if (in.bad()) {
        error = path_ + ": cannot be read";
        return false;
    }
    return buildFromText(text, expectedName, out, error);
}
