#pragma once
#include <memory>
#include <string>
#include <vector>

class Runtime;
class SceneObject;

// Builds a scene from its file. A scene file is JSON:
//
//   {"scene": "Ludo", "objects": [OBJECT, ...]}
//   OBJECT: {"name": "...",            required
//            "id": "...",              how references name it; unique in the file
//            "tag": "...", "position": [x, y] or [x, y, z] (relative to the parent),
//            "size": [w, h], "active": true,
//            "image": {"sprite": "...", "tint": "#rrggbb[aa]", "blocksInput": true},
//            "label": {"text": "...", "size": 24, "color": "#rrggbb[aa]", "align": "center"},
//            "button": {"target": "<id>", "handler": "<operation>", "argument": 3,
//                       "interactable": true, "enabled": true},
//            "opacity": 1.0, "trigger": {"size": [w, h]},
//            "components": [{"type": "<Type>", "fields": {"<field>": <value>, ...}}],
//            "children": [OBJECT, ...]}
//
// A button's "argument" is given to an operation that takes a number, and only to one.
// Field values: an object reference is an id, a list of them an array of ids, a sprite or a
// clip its asset name, numbers, flags and texts as such; a list of records an array of objects,
// each with its "name" and its own fields. Every reference a component declares
// must be given and must resolve; nothing unknown is accepted. A refused file gives one message
// naming the file, the object, the component and the field, and builds nothing.
class SceneBuilder {
public:
    SceneBuilder(Runtime& runtime, std::string path) : runtime_(runtime), path_(std::move(path)) {}

    // Reads, builds and binds; false with `error` set when the file is refused.
    bool build(const std::string& expectedName, std::vector<std::unique_ptr<SceneObject>>& out,
               std::string& error);
    // The same on text in memory (tests and fuzzing).
    bool buildFromText(const std::string& text, const std::string& expectedName,
                       std::vector<std::unique_ptr<SceneObject>>& out, std::string& error);

    static constexpr std::size_t kMaxFileSize = 8 * 1024 * 1024;

private:
    Runtime& runtime_;
    std::string path_;
};
