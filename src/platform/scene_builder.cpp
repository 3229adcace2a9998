/*
 * Turns the JSON of one scene into SceneObjects, their parts and their bound components, or into
 * one error message and nothing else. Objects and components are all made first, in file order
 * with parents before children, and only then are references and button targets bound, so an id
 * may point at an object further down the file. Parsed files are kept per path for the life of the
 * process, each with a recipe of its last successful build. A later build of unchanged text
 * replays that recipe by object index, and falls back to walking the JSON when the replay finds a
 * difference.
 */
#include "scene_builder.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "file_state.hpp"
#include "parts.hpp"
#include "runtime.hpp"
#include "scene_object.hpp"

namespace {
using json = nlohmann::json;

// Collects the parser's complaint, with its position, without exceptions.
struct ErrorSax : nlohmann::json_sax<json> {
    // Stays empty unless parse_error is called, which parseScene relies on when it puts the
    // message together. The handlers below return true because a false from any of them would stop
    // the parser before it reached the mistake.
    std::string message;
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
    // The exception is only handed over here, not thrown; its text already holds the position.
    // Returning false ends the parse at the first mistake.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        message = ex.what();
        return false;
    }
};

// Accepts only names that stay inside their asset folder: a slash is not among the allowed
// characters, and a leading dot is refused, which also rules out "..". So "pawn red-2" passes,
// while "a/b", ".hidden" and an empty name do not.
bool isPlainAssetName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ' '))
            return false;
    return true;
}

// A folder that happens to bear the name does not count, since only regular files pass. stat
// follows symbolic links, so a link to a regular file does.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads #rrggbb or #rrggbbaa into four bytes and leaves out untouched when it refuses. For
// "#ff8000" the pairs start at 1, 3 and 5 and give 255, 128 and 0; the fourth would start at 7,
// which is not below the length of 7, so alpha becomes 255.
bool parseColor(const json& v, unsigned char out[4]) {
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Must come before the conversion: std::stoi throws on a pair like "zz" and quietly reads "1g"
    // as 1.
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    for (int i = 0; i < 4; ++i)
        out[i] = 1 + 2 * i < static_cast<int>(s.size())
                     ? static_cast<unsigned char>(std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16))
                     : 255;
    return true;
}

// Writes only as many floats as the array has, so the caller sets the rest beforehand. On false
// some of out may already be overwritten; callers give up the build then.
bool readVec(const json& v, std::size_t minN, std::size_t maxN, float out[3]) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

// What a successful build of a file did, step by step, kept with the parsed file so that the
// next build of the same text replays it instead of walking the JSON again. Only what the text
// decides is kept; whatever depends on the installation or the code (asset files, component
// types, the fields a component declares, which component has a button's operation) is looked
// at again by the replay, and any difference sends the build back the long way.
struct BindStep {
    // One kind for each call a Binder offers. The kind tells which of the members below carries
    // the value: object for a single reference or part, objects for a list, name for sprite, clip
    // and text, names for a list of sprites.
    enum Kind { Object, Objects, Button, Image, Label, Opacity, Sprite, Sprites, Clip, Number, Integer, Flag, Text };
    Kind kind;
    std::string field;
    bool present = true;         // plain values the file leaves out are not written
    int object = -1;             // references and parts: the object's place in the build
    std::vector<int> objects;
    std::string name;            // sprite or clip name; text
    std::vector<std::string> names;
    float number = 0;
    int integer = 0;
    bool flag = false;
};

// The steps stand in the order in which the component asked for its fields, and the replay depends
// on that order.
struct ComponentRecipe {
    std::string type;
    std::vector<BindStep> binds;
};

// The has... flags tell a part the file leaves out from one given with default values, since only
// the first must not be created. Values are copied from the built object, so they include defaults
// the file did not spell out.
struct ObjectRecipe {
    std::string name;
    // Index into Recipe::objects, or -1 for a root. It is smaller than the object's own index, so
    // the replay finds the parent already made.
    int parent = -1;
    std::string tag;
    bool hasPosition = false;
    Vec3 position;
    Size2 size;
    bool hasActive = false, active = true;
    bool hasImage = false;
    std::string sprite;
    unsigned char tint[4] = {255, 255, 255, 255};
    bool blocksInput = true;
    bool hasLabel = false;
    std::string text;
    float fontSize = 24;
    unsigned char color[4] = {255, 255, 255, 255};
    Label::Align align = Label::Align::Center;
    bool hasButton = false, interactable = true, enabled = true;
    // Stays -1 for a button without a handler, and the replay then binds nothing to it.
    int buttonTarget = -1;  // with a handler: the object whose component has it
    std::string handler;
    bool hasOpacity = false;
    float opacity = 1;
    bool hasTrigger = false;
    Size2 trigger;
    std::vector<ComponentRecipe> components;
};

// A file or folder as a stat of it was when last looked at. While it still looks the same, what
// was found in or about it then holds. It is trusted only when its last change was well past
// when it was seen, since a change within the same tick of the file system's clock could leave
// its times as they were.
struct SeenOnDisk {
    // False until the first note, so a fresh entry never passes stillAs and the first look is a
    // full one.
    bool trusted = false;
    struct stat seen {};

    bool stillAs(const struct stat& now) const { return trusted && looksTheSame(now, seen); }
    void note(const struct stat& now) {
        timespec wall{};
        ::clock_gettime(CLOCK_REALTIME, &wall);
        // Whole seconds are compared. A file changed at second 100 is not trusted when seen at
        // 101, since 101 > 101 fails, but is at 102. A change time in the future is not trusted
        // either, so such a file is looked at in full again.
        trusted = wall.tv_sec > now.st_mtim.tv_sec + 1;
        seen = now;
    }
};

struct FolderSeen {
    std::string path;
    SeenOnDisk seen;
};

// Holds indices and names but no pointers to objects, so it outlives the scene it was written from
// and can serve the next one. Scene name and asset folder are kept because buildFromDoc compares
// both before it replays.
struct Recipe {
    std::string sceneName;
    std::string assetDir;
    std::vector<std::string> assetFiles;      // every asset file the build found
    // Left empty by the build; assetFilesThere fills it from assetFiles at the first replay.
    std::vector<FolderSeen> assetFolders;     // the folders they are in
    std::vector<std::string> componentTypes;  // every type it made, once each
    std::vector<ObjectRecipe> objects;        // in creation order: parents before children
};

// What the first pass leaves for the second. The node pointers lead into the parsed document,
// which therefore has to stay alive and unchanged until run returns.
struct Pending {
    SceneObject* object;
    int index;  // in creation order
    const json* node;
    // The second pointer is the component's whole JSON entry, from which bindObject reads both
    // "type" and "fields".
    std::vector<std::pair<Component*, const json*>> components;  // with their "type" node
};

class Build {
public:
    // With a recipe, the build also writes down what it does (the recipe is only good if the
    // build succeeds).
    Build(Runtime& rt, const std::string& path, Recipe* recipe = nullptr)
        : rt_(rt), path_(path), recipe_(recipe) {}

    // Holds the first failure only; see fail. After a false from run, objects may hold a
    // half-built scene that dies with the Build.
    std::string error;
    std::vector<std::unique_ptr<SceneObject>> objects;

    // Returns false so that a check can report and leave in one statement. Only the first message
    // is kept, as in "board.json: object 'Pawn' (id 'p1'): unknown key 'colour'".
    bool fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = path_ + ": " + where + (where.empty() ? "" : ": ") + what;
        return false;
    }
    static std::string objectWhere(const SceneObject* o, const std::string& id) {
        std::string w = "object '" + (o ? o->name : std::string("?")) + "'";
        if (!id.empty()) w += " (id '" + id + "')";
        return w;
    }

    // Runs once per Build, since ids, objects and pending entries pile up in the members. The name
    // in the file must equal expectedName, so a file put under the wrong scene is refused before
    // anything is made.
    bool run(const json& doc, const std::string& expectedName) {
        if (!doc.is_object()) return fail("", "the top level is not a JSON object");
        for (auto& [k, v] : doc.items())
            if (k != "scene" && k != "objects") return fail("", "unknown key '" + k + "'");
        // Presence is tested before each access because operator[] on a const JSON object has no
        // defined result for a missing key. The same pattern holds throughout the build.
        if (!doc.contains("scene") || !doc["scene"].is_string())
            return fail("", "'scene' must be the scene's name as text");
        if (doc["scene"].get<std::string>() != expectedName)
            return fail("", "names scene '" + doc["scene"].get<std::string>() + "', expected '" +
                                expectedName + "'");
        if (!doc.contains("objects") || !doc["objects"].is_array())
            return fail("", "'objects' must be a list of objects");
        if (recipe_) {
            recipe_->sceneName = expectedName;
            recipe_->assetDir = rt_.options().assetDir;
        }
        for (const json& node : doc["objects"])
            if (!create(node, nullptr, -1, 0)) return false;
        // Starts only after the last object exists. Binding inside create would refuse references
        // to objects that come later in the file.
        for (Pending& p : pending_)
            if (!bindObject(p)) return false;
        return true;
    }

    // The pointer stays good while objects grows, because the vector moves the unique_ptrs and not
    // the objects they own.
    SceneObject* byId(const std::string& id) const {
        int i = indexOf(id);
        return i < 0 ? nullptr : objects[static_cast<std::size_t>(i)].get();
    }
    // Gives the object's place in creation order, the number the recipe stores in place of a
    // pointer, or -1 for an unknown id.
    int indexOf(const std::string& id) const {
        auto it = ids_.find(id);
        return it == ids_.end() ? -1 : it->second;
    }
    Recipe* recipe() const { return recipe_; }
    // Returns a reference, so an object without an id gets the shared empty string and not a
    // temporary.
    const std::string& idOf(const SceneObject* o) const {
        static const std::string none;
        auto it = idOfObject_.find(o);
        return it == idOfObject_.end() ? none : it->second;
    }
    // Looks each folder and name up once per build, remembering failures too; this also puts a
    // sprite used by fifty objects into the recipe's file list just once. The key leaves out the
    // extension, which works as long as each folder goes with one extension, as sprites with .png
    // and sounds with .wav do here.
    bool assetExists(const std::string& folder, const std::string& name, const char* ext) {
        std::string key = folder + "/" + name;
        auto it = assetCache_.find(key);
        if (it != assetCache_.end()) return it->second;
        std::string file = rt_.options().assetDir + "/" + folder + "/" + name + ext;
        // The name is checked first, so one with a slash in it never reaches the file system.
        bool ok = isPlainAssetName(name) && fileExists(file);
        assetCache_[key] = ok;
        if (ok && recipe_) recipe_->assetFiles.push_back(std::move(file));
        return ok;
    }
    // Names the file a missing asset would be, so a broken installation says what to restore.
    static std::string missingAsset(const std::string& what, const std::string& folder,
                                    const std::string& name, const char* ext) {
        std::string m = "no " + what + " named '" + name + "'";
        // A name that is not plain was never looked up as a file, so the message offers no path
        // for it. For a plain one it reads "no sprite named 'pawn' (no file sprites/pawn.png)".
        if (isPlainAssetName(name)) m += " (no file " + folder + "/" + name + ext + ")";
        return m;
    }

private:
    // Bounds the recursion of create, and also the parent chains that SceneObject::position and
    // holdsBox walk recursively. Roots have depth 0, so depth 64 still passes and 65 is refused.
    static constexpr int kMaxDepth = 64;

    // Makes one object with its parts and unbound components, then its children depth-first.
    // Nothing is undone on failure: what was made already belongs to objects and is dropped with
    // the Build.
    bool create(const json& node, SceneObject* parent, int parentIndex, int depth) {
        if (depth > kMaxDepth) return fail("", "objects nested deeper than 64 levels");
        if (!node.is_object()) return fail("", "an entry of 'objects' or 'children' is not an object");
        static const std::set<std::string> allowed = {
            "name", "id", "tag", "position", "size", "active", "image", "label",
            "button", "opacity", "trigger", "components", "children"};
        if (!node.contains("name") || !node["name"].is_string())
            return fail("", "an object has no 'name' text");
        // The number from the runtime is the object's identity while the program runs; the file's
        // "id" text is a separate thing, used only to resolve references during the build.
        auto object = std::make_unique<SceneObject>(rt_, rt_.takeObjectId(),
                                                    node["name"].get<std::string>());
        SceneObject* o = object.get();
        // Ownership goes to the list before any further check can fail; from here on o is only a
        // borrowed pointer.
        objects.push_back(std::move(object));
        const int index = static_cast<int>(objects.size()) - 1;
        o->setParent(parent);
        // Written down as it is done; children come last, so the entry stays in place meanwhile.
        ObjectRecipe* r = nullptr;
        if (recipe_) {
            r = &recipe_->objects.emplace_back();
            r->name = o->name;
            r->parent = parentIndex;
        }
        // The id is read before the other keys are checked so that later messages can name it
        // along with the object.
        std::string id;
        if (node.contains("id")) {
            if (!node["id"].is_string() || node["id"].get<std::string>().empty())
                return fail(objectWhere(o, ""), "'id' must be a non-empty text");
            id = node["id"].get<std::string>();
            // A second use must be refused here: the assignment below would otherwise replace the
            // first entry, and references to the id would silently go to the later object.
            if (ids_.count(id)) return fail(objectWhere(o, id), "id used twice");
            ids_[id] = index;
            idOfObject_[o] = id;
        }
        const std::string where = objectWhere(o, id);
        for (auto& [k, v] : node.items())
            if (!allowed.count(k)) return fail(where, "unknown key '" + k + "'");
        // Zeroed because readVec leaves out[2] alone for two numbers: [3, 4] becomes (3, 4, 0).
        float v3[3] = {0, 0, 0};
        if (node.contains("tag")) {
            if (!node["tag"].is_string()) return fail(where, "'tag' must be text");
            o->tag = node["tag"].get<std::string>();
            if (r) r->tag = o->tag;
        }
        if (node.contains("position")) {
            if (!readVec(node["position"], 2, 3, v3))
                return fail(where, "'position' must be [x, y] or [x, y, z]");
            o->setLocalPosition({v3[0], v3[1], v3[2]});
            if (r) {
                r->hasPosition = true;
                r->position = o->localPosition();
            }
        }
        if (node.contains("size")) {
            float s[3] = {0, 0, 0};
            // Zero is allowed for the drawn size, unlike the trigger's size further down, which
            // must be positive.
            if (!readVec(node["size"], 2, 2, s) || s[0] < 0 || s[1] < 0)
                return fail(where, "'size' must be [w, h], not negative");
            o->size = {s[0], s[1]};
            if (r) r->size = o->size;
        }
        if (node.contains("active")) {
            if (!node["active"].is_boolean()) return fail(where, "'active' must be true or false");
            o->SetActive(node["active"].get<bool>());
            if (r) {
                r->hasActive = true;
                r->active = o->activeSelf();
            }
        }
        if (node.contains("image")) {
            if (!makeImage(*o, node["image"], where)) return false;
            // Read back from the finished component and not from the JSON, so a key the file omits
            // is recorded with the component's own default. o->image is already set, because
            // addComponent goes through adopt, which fills in these shortcuts.
            if (r) {
                r->hasImage = true;
                r->sprite = o->image->sprite.name;
                std::copy(o->image->tint, o->image->tint + 4, r->tint);
                r->blocksInput = o->image->blocksInput;
            }
        }
        if (node.contains("label")) {
            if (!makeLabel(*o, node["label"], where)) return false;
            if (r) {
                r->hasLabel = true;
                r->text = o->label->text;
                r->fontSize = o->label->fontSize;
                std::copy(o->label->color, o->label->color + 4, r->color);
                r->align = o->label->align;
            }
        }
        if (node.contains("button")) {
            const json& b = node["button"];
            if (!b.is_object()) return fail(where, "'button' must be an object");
            for (auto& [k, v] : b.items())
                if (k != "target" && k != "handler" && k != "interactable" && k != "enabled")
                    return fail(where + ", button", "unknown key '" + k + "'");
            // Only the two flags are set now. Target and handler wait for bindObject, since the
            // target object, or the component that has the operation, may not exist yet.
            Button& button = o->addComponent<Button>();
            for (const char* f : {"interactable", "enabled"}) {
                // A missing flag keeps the value a new Button starts with.
                if (!b.contains(f)) continue;
                if (!b[f].is_boolean()) return fail(where + ", button", std::string("'") + f + "' must be true or false");
                (std::string(f) == "interactable" ? button.interactable : button.enabled) = b[f].get<bool>();
            }
            if (r) {
                r->hasButton = true;
                r->interactable = button.interactable;
                r->enabled = button.enabled;
            }
        }
        if (node.contains("opacity")) {
            const json& a = node["opacity"];
            if (!a.is_number() || a.get<float>() < 0 || a.get<float>() > 1)
                return fail(where, "'opacity' must be a number from 0 to 1");
            o->addComponent<OpacityGroup>().alpha = a.get<float>();
            if (r) {
                r->hasOpacity = true;
                r->opacity = o->opacity->alpha;
            }
        }
        if (node.contains("trigger")) {
            const json& t = node["trigger"];
            float s[3] = {0, 0, 0};
            // Exactly one key that is also "size" leaves no room for an unknown key, so no loop
            // over the keys is needed.
            if (!t.is_object() || t.size() != 1 || !t.contains("size") || !readVec(t["size"], 2, 2, s) ||
                s[0] <= 0 || s[1] <= 0)
                return fail(where, "'trigger' must be {\"size\": [w, h]} with a positive size");
            o->addComponent<TriggerBox>().size = {s[0], s[1]};
            if (r) {
                r->hasTrigger = true;
                r->trigger = o->trigger->size;
            }
        }
        Pending p{o, index, &node, {}};
        if (node.contains("components")) {
            const json& list = node["components"];
            if (!list.is_array()) return fail(where, "'components' must be a list");
            for (const json& c : list) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    return fail(where, "a component has no 'type' text");
                for (auto& [k, v] : c.items())
                    if (k != "type" && k != "fields")
                        return fail(where + ", component '" + c["type"].get<std::string>() + "'",
                                    "unknown key '" + k + "'");
                const std::string type = c["type"].get<std::string>();
                // A null result is how the registry reports an unknown type; it becomes a refusal
                // of the file.
                auto made = rt_.registry().make(type);
                if (!made) return fail(where, "unknown component type '" + type + "'");
                // The plain pointer is taken before ownership moves into the object, and is what
                // the second pass binds.
                Component* raw = made.get();
                o->adopt(std::move(made));
                // This list and the recipe's component list grow together, one entry each per
                // component, so bindObject can use one index for both.
                p.components.emplace_back(raw, &c);
                if (r) {
                    r->components.push_back({type, {}});
                    auto& types = recipe_->componentTypes;
                    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
                }
            }
        }
        // Queued before the children are made, so pending_ stays in creation order and components
        // are bound in the order the replay will use.
        pending_.push_back(p);
        if (node.contains("children")) {
            if (!node["children"].is_array()) return fail(where, "'children' must be a list");
            // Creating a child adds to recipe_->objects, which may move its entries and leave r
            // dangling. Nothing from this loop on may use r.
            for (const json& child : node["children"])
                if (!create(child, o, index, depth + 1)) return false;
        }
        return true;
    }

    // An image without a "sprite" keeps the component's default name, and no file is looked for.
    // The final branch of the loop refuses unknown keys, so a new key needs its own branch here as
    // well as a place in ObjectRecipe and in replay.
    bool makeImage(SceneObject& o, const json& v, const std::string& where) {
        if (!v.is_object()) return fail(where, "'image' must be an object");
        Image& image = o.addComponent<Image>();
        for (auto& [k, val] : v.items()) {
            if (k == "sprite") {
                if (!val.is_string()) return fail(where + ", image", "'sprite' must be a sprite name");
                image.sprite.name = val.get<std::string>();
                if (!assetExists("sprites", image.sprite.name, ".png"))
                    return fail(where + ", image",
                                missingAsset("sprite", "sprites", image.sprite.name, ".png"));
            } else if (k == "tint") {
                if (!parseColor(val, image.tint)) return fail(where + ", image", "'tint' must be #rrggbb or #rrggbbaa");
            } else if (k == "blocksInput") {
                if (!val.is_boolean()) return fail(where + ", image", "'blocksInput' must be true or false");
                image.blocksInput = val.get<bool>();
            } else {
                return fail(where + ", image", "unknown key '" + k + "'");
            }
        }
        return true;
    }

    // Like makeImage, keys left out keep the defaults of a new Label. The font size must be above
    // zero.
    bool makeLabel(SceneObject& o, const json& v, const std::string& where) {
        if (!v.is_object()) return fail(where, "'label' must be an object");
        Label& label = o.addComponent<Label>();
        for (auto& [k, val] : v.items()) {
            if (k == "text") {
                if (!val.is_string()) return fail(where + ", label", "'text' must be text");
                label.text = val.get<std::string>();
            } else if (k == "size") {
                if (!val.is_number() || val.get<float>() <= 0) return fail(where + ", label", "'size' must be a positive number");
                label.fontSize = val.get<float>();
            } else if (k == "color") {
                if (!parseColor(val, label.color)) return fail(where + ", label", "'color' must be #rrggbb or #rrggbbaa");
            } else if (k == "align") {
                std::string a = val.is_string() ? val.get<std::string>() : "";
                if (a == "left") label.align = Label::Align::Left;
                else if (a == "center") label.align = Label::Align::Center;
                else if (a == "right") label.align = Label::Align::Right;
                else return fail(where + ", label", "'align' must be left, center or right");
            } else {
                return fail(where + ", label", "unknown key '" + k + "'");
            }
        }
        return true;
    }

    // Defined further down because it uses FileBinder, which itself needs the complete Build.
    bool bindObject(Pending& p);

    Runtime& rt_;
    // A reference, not a copy: the caller's string has to live as long as the Build.
    const std::string& path_;
    Recipe* recipe_;
    std::map<std::string, int> ids_;
    std::map<const SceneObject*, std::string> idOfObject_;
    // Results by "folder/name", found or not, for this build only, so a file added or removed
    // later is noticed by the next one.
    std::map<std::string, bool> assetCache_;
    std::vector<Pending> pending_;
};

// Binds one component's declared fields from its "fields" object; with a log, writes down each
// field as it is bound.
class FileBinder : public Binder {
public:
    // fields is null when the component has no "fields" entry, and log is null when no recipe is
    // written. The component's bind calls one method per field it declares; the first failure is
    // remembered and turns the remaining calls into no-ops, so bind itself needs no error
    // handling.
    FileBinder(Build& build, const json* fields, std::string where, std::vector<BindStep>* log)
        : build_(build), fields_(fields), where_(std::move(where)), log_(log) {}

    bool ok() const { return failed_.empty(); }
    const std::string& failure() const { return failed_; }
    // Fields the file gives that the component does not declare.
    std::string unknownField() const {
        // Meaningful only after a bind without failure: once something failed, value no longer
        // marks fields as used, and declared ones would look unknown.
        if (!fields_) return {};
        for (auto& [k, v] : fields_->items())
            if (!used_.count(k)) return k;
        return {};
    }

    void object(const char* f, SceneObject*& ref) override {
        int i = -1;
        ref = resolve(f, value(f, true), i);
        // Only resolved references are written down, so i is a valid index here.
        if (ref) note(BindStep::Object, f).object = i;
    }
    void objects(const char* f, std::vector<SceneObject*>& ref) override {
        const json* v = value(f, true);
        if (!v) return;
        if (!v->is_array()) return bad(f, "must be a list of object ids");
        // Collected aside, so ref keeps its old content unless each id resolves. An empty array is
        // accepted and gives an empty list, while a missing field is refused.
        std::vector<SceneObject*> list;
        std::vector<int> indices;
        for (const json& e : *v) {
            int i = -1;
            SceneObject* o = resolve(f, &e, i);
            if (!o) return;
            list.push_back(o);
            indices.push_back(i);
        }
        ref = std::move(list);
        note(BindStep::Objects, f).objects = std::move(indices);
    }
    // The file names an object by id and the component receives that object's part, so an object
    // without the part is refused. The next three work the same way.
    void button(const char* f, Button*& ref) override { ref = part<Button>(f, "button", BindStep::Button); }
    void image(const char* f, Image*& ref) override { ref = part<Image>(f, "image", BindStep::Image); }
    void label(const char* f, Label*& ref) override { ref = part<Label>(f, "label", BindStep::Label); }
    void opacity(const char* f, OpacityGroup*& ref) override {
        ref = part<OpacityGroup>(f, "opacity group", BindStep::Opacity);
    }
    void sprite(const char* f, Sprite& ref) override {
        const json* v = value(f, true);
        if (v && asset(f, *v, "sprites", ".png", "sprite", ref.name)) note(BindStep::Sprite, f).name = ref.name;
    }
    void sprites(const char* f, std::vector<Sprite>& ref) override {
        const json* v = value(f, true);
        if (!v) return;
        if (!v->is_array()) return bad(f, "must be a list of sprite names");
        std::vector<Sprite> list;
        std::vector<std::string> names;
        for (const json& e : *v) {
            Sprite s;
            if (!asset(f, e, "sprites", ".png", "sprite", s.name)) return;
            names.push_back(s.name);
            list.push_back(s);
        }
        ref = std::move(list);
        note(BindStep::Sprites, f).names = std::move(names);
    }
    void clip(const char* f, SoundClip& ref) override {
        const json* v = value(f, true);
        if (v && asset(f, *v, "sounds", ".wav", "sound clip", ref.name)) note(BindStep::Clip, f).name = ref.name;
    }
    void number(const char* f, float& out) override {
        // Plain values are optional: when the file omits one, out keeps what the component had
        // set. The integer, flag and text methods below follow the same pattern.
        const json* v = value(f, false);
        if (v) {
            if (!v->is_number()) return bad(f, "must be a number");
            out = v->get<float>();
        }
        // A null from value can also mean that an earlier field failed, hence the test. A field
        // that is merely absent is still written down, with present false, because the replay must
        // see the component ask for it at the same place.
        if (ok()) {
            BindStep& s = note(BindStep::Number, f);
            s.present = v != nullptr;
            s.number = out;
        }
    }
    void integer(const char* f, int& out) override {
        const json* v = value(f, false);
        if (v) {
            // Goes by how the number is written: 3 passes, while 3.0 is parsed as a float and
            // refused.
            if (!v->is_number_integer()) return bad(f, "must be a whole number");
            out = v->get<int>();
        }
        if (ok()) {
            BindStep& s = note(BindStep::Integer, f);
            s.present = v != nullptr;
            s.integer = out;
        }
    }
    void flag(const char* f, bool& out) override {
        const json* v = value(f, false);
        if (v) {
            if (!v->is_boolean()) return bad(f, "must be true or false");
            out = v->get<bool>();
        }
        if (ok()) {
            BindStep& s = note(BindStep::Flag, f);
            s.present = v != nullptr;
            s.flag = out;
        }
    }
    void text(const char* f, std::string& out) override {
        const json* v = value(f, false);
        if (v) {
            if (!v->is_string()) return bad(f, "must be text");
            out = v->get<std::string>();
        }
        if (ok()) {
            BindStep& s = note(BindStep::Text, f);
            s.present = v != nullptr;
            s.name = out;
        }
    }

private:
    // A step of the log (a scratch one without a log); only written while nothing failed.
    BindStep& note(BindStep::Kind kind, const char* f) {
        if (!log_) {
            // Lets callers fill in a step without asking whether there is a log. It is reset each
            // time so that nothing carries over from the previous field.
            scratch_ = BindStep{};
            return scratch_;
        }
        // The reference holds only until the next step is added, which may move the log's entries,
        // so callers fill it in at once.
        BindStep& s = log_->emplace_back();
        s.kind = kind;
        s.field = f;
        return s;
    }
    // Null means one of three things: an earlier failure, a missing required field, which is
    // reported here, or a missing optional one. The field is marked as used before the lookup, so
    // unknownField sees what the component declares.
    const json* value(const char* f, bool required) {
        if (!failed_.empty()) return nullptr;
        used_.insert(f);
        if (fields_ && fields_->contains(f)) return &(*fields_)[f];
        if (required) bad(f, "missing reference");
        return nullptr;
    }
    void bad(const char* f, const std::string& what) {
        // The first failure wins, as in Build::fail. The file's path is not included; bindObject
        // puts it in front.
        if (failed_.empty()) failed_ = where_ + ", field '" + f + "': " + what;
    }
    SceneObject* resolve(const char* f, const json* v, int& index) {
        if (!v) return nullptr;
        if (!v->is_string()) {
            bad(f, "must be an object id");
            return nullptr;
        }
        // index and the returned object come from the same table: either both are found, or index
        // is -1 and the result null.
        index = build_.indexOf(v->get<std::string>());
        SceneObject* o = build_.byId(v->get<std::string>());
        if (!o) bad(f, "no object with id '" + v->get<std::string>() + "'");
        return o;
    }
    template <class T>
    T* part(const char* f, const char* what, BindStep::Kind kind) {
        int i = -1;
        SceneObject* o = resolve(f, value(f, true), i);
        if (!o) return nullptr;
        T* p = o->getComponent<T>();
        if (!p) bad(f, "object '" + build_.idOf(o) + "' has no " + what);
        else note(kind, f).object = i;
        return p;
    }
    bool asset(const char* f, const json& v, const char* folder, const char* ext, const char* what,
               std::string& out) {
        if (!v.is_string()) {
            bad(f, std::string("must be a ") + what + " name");
            return false;
        }
        if (!build_.assetExists(folder, v.get<std::string>(), ext)) {
            bad(f, Build::missingAsset(what, folder, v.get<std::string>(), ext));
            return false;
        }
        // Written last, so a refused name never reaches the component.
        out = v.get<std::string>();
        return true;
    }

    Build& build_;
    const json* fields_;
    std::string where_;
    std::vector<BindStep>* log_;
    BindStep scratch_;
    std::string failed_;
    std::set<std::string> used_;
};

// Second pass for one object: first the button's target, then each component in file order. By now
// all objects and components of the scene exist.
bool Build::bindObject(Pending& p) {
    const std::string where = objectWhere(p.object, idOf(p.object));
    ObjectRecipe* r = recipe_ ? &recipe_->objects[static_cast<std::size_t>(p.index)] : nullptr;
    if (p.node->contains("button")) {
        const json& b = (*p.node)["button"];
        // Not null here, since create added a Button for the same "button" key.
        Button* button = p.object->button;
        // A button with neither key is accepted and stays without a target; one key without the
        // other is refused.
        if (b.contains("handler") || b.contains("target")) {
            if (!b.contains("handler") || !b["handler"].is_string() || !b.contains("target") ||
                !b["target"].is_string())
                return fail(where + ", button", "needs both 'target' (an object id) and 'handler' (an operation name)");
            SceneObject* target = byId(b["target"].get<std::string>());
            if (!target) return fail(where + ", button", "no object with id '" + b["target"].get<std::string>() + "'");
            const std::string handler = b["handler"].get<std::string>();
            // The first component in attachment order that has the operation gets it, and the
            // replay searches by the same rule. If two components offer it, their order in the
            // file decides.
            for (auto& c : target->components())
                if (c->hasOperation(handler)) {
                    button->target = c.get();
                    break;
                }
            // Tells "not found" by a target that is still null, and so relies on a new Button
            // starting that way.
            if (!button->target)
                return fail(where + ", button", "no component of '" + target->name + "' has an operation '" + handler + "'");
            button->handler = handler;
            if (r) {
                r->buttonTarget = indexOf(b["target"].get<std::string>());
                r->handler = handler;
            }
        }
    }
    for (std::size_t k = 0; k < p.components.size(); ++k) {
        auto& [component, node] = p.components[k];
        const std::string cwhere = where + ", component '" + (*node)["type"].get<std::string>() + "'";
        const json* fields = node->contains("fields") ? &(*node)["fields"] : nullptr;
        if (fields && !fields->is_object()) return fail(cwhere, "'fields' must be an object");
        // A new binder for each component, because used fields and failures are counted per
        // component.
        FileBinder binder(*this, fields, cwhere, r ? &r->components[k].binds : nullptr);
        component->bind(binder);
        if (!binder.ok()) {
            if (error.empty()) error = path_ + ": " + binder.failure();
            return false;
        }
        // Asked only after a successful bind, when the used fields are complete. This catches a
        // misspelt optional field, which would otherwise just leave the default in place.
        std::string unknown = binder.unknownField();
        if (!unknown.empty()) return fail(cwhere + ", field '" + unknown + "'", "unknown field");
    }
    return true;
}
}  // namespace

namespace {
// Binds a component from the fields a recipe wrote down, as long as the component asks for the
// same fields in the same order as when it was written.
class ReplayBinder : public Binder {
public:
    // Both arguments are kept by reference and must outlive the binder. objects has to hold the
    // whole scene already, as the steps may point at any index in it.
    ReplayBinder(const std::vector<BindStep>& steps, const std::vector<std::unique_ptr<SceneObject>>& objects)
        : steps_(steps), objects_(objects) {}

    // Every step taken, none differing.
    bool matched() const { return ok_ && next_ == steps_.size(); }

    void object(const char* f, SceneObject*& ref) override {
        // On a difference ref is left as it was; that does no harm because replay then throws away
        // the whole scene.
        if (const BindStep* s = take(BindStep::Object, f)) ref = at(s->object);
    }
    void objects(const char* f, std::vector<SceneObject*>& ref) override {
        const BindStep* s = take(BindStep::Objects, f);
        if (!s) return;
        std::vector<SceneObject*> list;
        list.reserve(s->objects.size());
        for (int i : s->objects) list.push_back(at(i));
        ref = std::move(list);
    }
    void button(const char* f, Button*& ref) override { part(BindStep::Button, f, ref); }
    void image(const char* f, Image*& ref) override { part(BindStep::Image, f, ref); }
    void label(const char* f, Label*& ref) override { part(BindStep::Label, f, ref); }
    void opacity(const char* f, OpacityGroup*& ref) override { part(BindStep::Opacity, f, ref); }
    void sprite(const char* f, Sprite& ref) override {
        if (const BindStep* s = take(BindStep::Sprite, f)) ref.name = s->name;
    }
    void sprites(const char* f, std::vector<Sprite>& ref) override {
        const BindStep* s = take(BindStep::Sprites, f);
        if (!s) return;
        std::vector<Sprite> list(s->names.size());
        for (std::size_t i = 0; i < list.size(); ++i) list[i].name = s->names[i];
        ref = std::move(list);
    }
    void clip(const char* f, SoundClip& ref) override {
        if (const BindStep* s = take(BindStep::Clip, f)) ref.name = s->name;
    }
    void number(const char* f, float& out) override {
        const BindStep* s = take(BindStep::Number, f);
        // When the file gave no value, the component keeps its own default, even if that default
        // is no longer the one seen when the recipe was written.
        if (s && s->present) out = s->number;
    }
    void integer(const char* f, int& out) override {
        const BindStep* s = take(BindStep::Integer, f);
        if (s && s->present) out = s->integer;
    }
    void flag(const char* f, bool& out) override {
        const BindStep* s = take(BindStep::Flag, f);
        if (s && s->present) out = s->flag;
    }
    void text(const char* f, std::string& out) override {
        const BindStep* s = take(BindStep::Text, f);
        if (s && s->present) out = s->name;
    }

private:
    const BindStep* take(BindStep::Kind kind, const char* f) {
        // Kind and name must both match the next step. With steps Number "speed", Flag "loop", a
        // request for "loop" first already differs. ok_ then stays false, so later requests take
        // nothing even if they would fit again.
        if (!ok_ || next_ >= steps_.size() || steps_[next_].kind != kind || steps_[next_].field != f) {
            ok_ = false;
            return nullptr;
        }
        return &steps_[next_++];
    }
    // No range check: indices come from the build that wrote the recipe, and replay makes one
    // object per entry in the same order.
    SceneObject* at(int i) const { return objects_[static_cast<std::size_t>(i)].get(); }
    template <class T>
    void part(BindStep::Kind kind, const char* f, T*& ref) {
        const BindStep* s = take(kind, f);
        if (!s) return;
        ref = at(s->object)->getComponent<T>();
        // The object may lack the part if a component's type has changed in code; that counts as a
        // difference like any other.
        if (!ref) ok_ = false;
    }

    const std::vector<BindStep>& steps_;
    const std::vector<std::unique_ptr<SceneObject>>& objects_;
    std::size_t next_ = 0;
    bool ok_ = true;
};

// Whether every asset file the recipe names is still there: looked for one by one, unless the
// folders they are in look as they did the last time they all were found.
bool assetFilesThere(Recipe& r) {
    // The folder list is worked out once per recipe by cutting each path at its last slash:
    // "assets/sprites/pawn.png" gives "assets/sprites". A recipe without asset files has no
    // folders, passes both loops and answers true.
    if (r.assetFolders.empty()) {
        for (const std::string& file : r.assetFiles) {
            std::string folder = file.substr(0, file.rfind('/'));
            bool known = false;
            for (const FolderSeen& f : r.assetFolders) known = known || f.path == folder;
            if (!known) r.assetFolders.push_back(FolderSeen{std::move(folder), {}});
        }
    }
    bool allAsSeen = true;
    std::vector<struct stat> now(r.assetFolders.size());
    for (std::size_t i = 0; i < r.assetFolders.size(); ++i) {
        // The folders are looked at before the files, and these results are what is noted at the
        // end. A file removed while the files are being checked then leaves the folder's times
        // newer than noted, and the next call checks in full.
        if (::stat(r.assetFolders[i].path.c_str(), &now[i]) != 0) return false;
        allAsSeen = allAsSeen && r.assetFolders[i].seen.stillAs(now[i]);
    }
    // Adding, removing or renaming an entry changes its folder's modification time, so unchanged
    // folders still hold the files found earlier. This saves one stat per asset.
    if (allAsSeen) return true;
    for (const std::string& file : r.assetFiles)
        if (!fileExists(file)) return false;
    for (std::size_t i = 0; i < r.assetFolders.size(); ++i) r.assetFolders[i].seen.note(now[i]);
    return true;
}

// Builds the scene a recipe wrote down; false (building nothing) when anything it cannot
// answer for by itself has changed: an asset file gone, a component type unknown, a
// component asking for other fields, a button's operation nowhere.
bool replay(Runtime& rt, Recipe& r, std::vector<std::unique_ptr<SceneObject>>& out) {
    // This and the type check come first because they need no objects: a recipe that cannot work
    // is mostly turned down before anything is made.
    if (!assetFilesThere(r)) return false;
    for (const std::string& type : r.componentTypes)
        if (!rt.registry().has(type)) return false;
    // Built aside and handed to out only at the end, so an early return drops the partial scene
    // and the caller can start over with out untouched.
    std::vector<std::unique_ptr<SceneObject>> objects;
    objects.reserve(r.objects.size());
    std::vector<Component*> made;
    for (const ObjectRecipe& ob : r.objects) {
        // Each object goes through the same steps in the same order as in Build::create. The order
        // of parts and components matters, because the search for a button's operation takes the
        // first match.
        objects.push_back(std::make_unique<SceneObject>(rt, rt.takeObjectId(), ob.name));
        SceneObject* o = objects.back().get();
        o->setParent(ob.parent < 0 ? nullptr : objects[static_cast<std::size_t>(ob.parent)].get());
        o->tag = ob.tag;
        if (ob.hasPosition) o->setLocalPosition(ob.position);
        o->size = ob.size;
        if (ob.hasActive) o->SetActive(ob.active);
        if (ob.hasImage) {
            Image& image = o->addComponent<Image>();
            image.sprite.name = ob.sprite;
            std::copy(ob.tint, ob.tint + 4, image.tint);
            image.blocksInput = ob.blocksInput;
        }
        if (ob.hasLabel) {
            Label& label = o->addComponent<Label>();
            label.text = ob.text;
            label.fontSize = ob.fontSize;
            std::copy(ob.color, ob.color + 4, label.color);
            label.align = ob.align;
        }
        if (ob.hasButton) {
            Button& button = o->addComponent<Button>();
            button.interactable = ob.interactable;
            button.enabled = ob.enabled;
        }
        if (ob.hasOpacity) o->addComponent<OpacityGroup>().alpha = ob.opacity;
        if (ob.hasTrigger) o->addComponent<TriggerBox>().size = ob.trigger;
        for (const ComponentRecipe& c : ob.components) {
            auto component = rt.registry().make(c.type);
            if (!component) return false;
            // One flat list across all objects, in creation order; the second loop walks it in the
            // same order with nextMade, so the two loops must visit the components alike.
            made.push_back(component.get());
            o->adopt(std::move(component));
        }
    }
    std::size_t nextMade = 0;
    // A separate loop for the same reason as in Build::run: a target or reference may have a
    // higher index than the object that names it.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ObjectRecipe& ob = r.objects[i];
        if (ob.buttonTarget >= 0) {
            Button* button = objects[i]->button;
            // Searched again and not taken from the recipe, because which component has an
            // operation depends on the code and not on the file's text.
            for (auto& c : objects[static_cast<std::size_t>(ob.buttonTarget)]->components())
                if (c->hasOperation(ob.handler)) {
                    button->target = c.get();
                    break;
                }
            if (!button->target) return false;
            button->handler = ob.handler;
        }
        for (const ComponentRecipe& c : ob.components) {
            ReplayBinder binder(c.binds, objects);
            made[nextMade++]->bind(binder);
            if (!binder.matched()) return false;
        }
    }
    out = std::move(objects);
    return true;
}

// Parses the text; on malformed JSON, says where with the parser's own message.
bool parseScene(const std::string& text, json& doc, const std::string& path, std::string& error) {
    // The false turns exceptions off; malformed text comes back as a discarded value without
    // saying where the mistake is.
    doc = json::parse(text, nullptr, false);
    if (!doc.is_discarded()) return true;
    // The text is parsed a second time just to get the message, a cost only malformed files pay.
    ErrorSax sax;
    json::sax_parse(text, &sax);
    error = path + ": malformed JSON" + (sax.message.empty() ? "" : ": " + sax.message);
    return false;
}

// With a recipe slot, a recipe written down there by an earlier build is replayed when it can
// be, and a build the long way that succeeds writes down a new one.
bool buildFromDoc(Runtime& runtime, const std::string& path, const json& doc,
                  const std::string& expectedName, std::vector<std::unique_ptr<SceneObject>>& out,
                  std::string& error, std::unique_ptr<Recipe>* recipe = nullptr) {
    // The recipe must fit the name asked for and the current asset folder. That it fits the text
    // is up to the caller, which resets the slot when the text changes. A replay that fails leaves
    // out alone, and the build goes on below.
    if (recipe && *recipe && (*recipe)->sceneName == expectedName &&
        (*recipe)->assetDir == runtime.options().assetDir && replay(runtime, **recipe, out))
        return true;
    // Without a slot, as for text in memory, nothing is written down.
    auto written = recipe ? std::make_unique<Recipe>() : nullptr;
    Build build(runtime, path, written.get());
    if (!build.run(doc, expectedName)) {
        error = build.error;
        // Objects of a refused scene never woke; drop them without callbacks.
        return false;
    }
    out = std::move(build.objects);
    // Replaced only after success, so a failed build leaves the earlier recipe in the slot.
    if (recipe) *recipe = std::move(written);
    return true;
}

// Scene files already read in this process, as parsed: a scene loaded again (the board after
// every match, each scene after the window's start-up check) is built from the parsed file
// while its text is unchanged.
struct ParsedFile {
    // Kept whole, so that a file whose times changed but whose content did not can go on using its
    // parsed form and recipe.
    std::string text;
    SeenOnDisk seen;  // the file as it was when the text was read
    // Null means nothing has been parsed into this entry yet; build tests for that before it uses
    // the entry.
    json doc;
    std::unique_ptr<Recipe> recipe;  // of the last successful build of this text
};
// Keyed by the path as given, so two spellings of one path are two entries. Being a std::map, it
// keeps references to an entry valid while others are added, which build relies on.
std::map<std::string, ParsedFile>& parsedFiles() {
    static std::map<std::string, ParsedFile> files;
    return files;
}
}  // namespace

// path_ serves only as the name in messages here; no file is touched and nothing is remembered
// between calls.
bool SceneBuilder::buildFromText(const std::string& text, const std::string& expectedName,
                                 std::vector<std::unique_ptr<SceneObject>>& out,
                                 std::string& error) {
    json doc;
    if (!parseScene(text, doc, path_, error)) return false;
    return buildFromDoc(runtime_, path_, doc, expectedName, out, error);
}

bool SceneBuilder::build(const std::string& expectedName,
                         std::vector<std::unique_ptr<SceneObject>>& out, std::string& error) {
    struct stat st {};
    // One stat serves the whole call: it decides whether there is a file, limits its size, tells
    // whether the known copy still holds, and is what gets noted after reading.
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path_ + ": no such scene file";
        return false;
    }
    // Checked before any memory is set aside for the text. A file of exactly 8388608 bytes still
    // passes.
    if (static_cast<std::size_t>(st.st_size) > kMaxFileSize) {
        error = path_ + ": larger than " + std::to_string(kMaxFileSize) + " bytes";
        return false;
    }
    ParsedFile* known = nullptr;
    if (auto it = parsedFiles().find(path_); it != parsedFiles().end()) known = &it->second;
    // Not read again while it looks as it did when it was.
    if (known && known->seen.stillAs(st) && !known->doc.is_null())
        return buildFromDoc(runtime_, path_, known->doc, expectedName, out, error, &known->recipe);
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        error = path_ + ": cannot be read";
        return false;
    }
    // Read in one go at the size the file had; whatever it grew by since comes after.
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that shrank since the stat gives fewer bytes than asked for, and the unread tail of
    // zeros is cut off. The stream is then at its end, so the loop below is skipped.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in) {
        char more[4096];
        // The last piece fails the read because it is short, yet still has bytes, hence the test
        // of gcount. With 5000 bytes more, the rounds bring 4096 and 904, and the third brings 0
        // and ends the loop.
        while (in.read(more, sizeof more) || in.gcount() > 0)
            text.append(more, static_cast<std::size_t>(in.gcount()));
    }
    // Only a real read error sets bad; reaching the end sets other flags and is the normal way out
    // of the loop above.
    if (in.bad()) {
        error = path_ + ": cannot be read";
        return false;
    }
    // Makes an empty entry for a path seen for the first time; its null doc then leads into the
    // parse below.
    ParsedFile& parsed = parsedFiles()[path_];
    // The text itself is compared, so a file that was merely touched or rewritten with the same
    // content keeps its document and its recipe.
    if (parsed.text != text || parsed.doc.is_null()) {
        json doc;
        if (!parseScene(text, doc, path_, error)) {
            // Drops the whole entry, so nothing old is built from while the file is malformed. The
            // reference parsed is dead from here on, which is why the function leaves at once.
            parsedFiles().erase(path_);
            return false;
        }
        parsed.text = std::move(text);
        parsed.doc = std::move(doc);
        // The recipe describes the earlier text; replaying it now would build the old scene.
        parsed.recipe.reset();
    }
    // Notes the stat taken before the read. If the file changed while being read, its next stat
    // differs from this one and the text is read again.
    parsed.seen.note(st);
    return buildFromDoc(runtime_, path_, parsed.doc, expectedName, out, error, &parsed.recipe);
}
