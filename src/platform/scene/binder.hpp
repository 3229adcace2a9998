#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class SceneObject;
class Button;
class Image;
class Label;
class OpacityGroup;

// A picture asset, named as in assets/sprites/NAME.png (the advertising library's pictures are
// in assets/ads/ instead).
struct Sprite {
    std::string name;
    std::string folder = "sprites";

    Sprite(std::string pictureName = {}, std::string pictureFolder = "sprites")
        : name(std::move(pictureName)), folder(std::move(pictureFolder)) {}
    Sprite(const Sprite&) = default;
    Sprite(Sprite&&) = default;
    Sprite& operator=(Sprite&&) = default;
    // A picture is switched many times a second (the rolling die), nearly always for another in
    // the same folder, which is then left as it is.
    Sprite& operator=(const Sprite& other) {
        name = other.name;
        if (folder != other.folder) folder = other.folder;
        return *this;
    }
    bool empty() const { return name.empty(); }
    // The picture's file under the asset folder.
    std::string file(const std::string& assetDir) const {
        return assetDir + "/" + folder + "/" + name + ".png";
    }
    friend bool operator==(const Sprite& a, const Sprite& b) {
        return a.name == b.name && a.folder == b.folder;
    }
};

// A sound asset, named as in assets/sounds/NAME.ogg.
struct SoundClip {
    std::string name;
    bool empty() const { return name.empty(); }
};

// What a component declares of its scene file: each scene reference and value by field name.
// The scene loader implements it; every reference declared here must be bound by the file, so
// game code can trust its references.
class Binder {
public:
    virtual ~Binder() = default;
    virtual void object(const char* field, SceneObject*& ref) = 0;
    virtual void objects(const char* field, std::vector<SceneObject*>& ref) = 0;
    virtual void button(const char* field, Button*& ref) = 0;
    virtual void image(const char* field, Image*& ref) = 0;
    virtual void label(const char* field, Label*& ref) = 0;
    virtual void opacity(const char* field, OpacityGroup*& ref) = 0;
    virtual void sprite(const char* field, Sprite& ref) = 0;
    virtual void sprites(const char* field, std::vector<Sprite>& ref) = 0;
    virtual void clip(const char* field, SoundClip& ref) = 0;
    // Plain values are optional: the field keeps its initial value when the file leaves it out.
    virtual void number(const char* field, float& value) = 0;
    virtual void integer(const char* field, int& value) = 0;
    virtual void flag(const char* field, bool& value) = 0;
    virtual void text(const char* field, std::string& value) = 0;
    // A list of records, one per name of `names` and in their order, each an object whose
    // "name" is that name; `entry(b, i)` declares the fields of the i-th through `b`.
    virtual void list(const char* field, const std::vector<const char*>& names,
                      const std::function<void(Binder&, std::size_t)>& entry) = 0;
};
