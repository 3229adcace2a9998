// Feeds arbitrary text to the scene-file loader, with every component type of the game
// registered, so bindings of real components are exercised too.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_builder.hpp"
#include "platform/scene/scene_object.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietHost host;
    static Runtime* rt = [] {
        auto* r = new Runtime(RuntimeOptions{LUDO_SOURCE_ASSETS, 1}, host);
        r->devLog().toStderr = false;
        registerGameComponents(*r);
        return r;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Build under the name the file gives, so that every scene's bindings are reached.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    std::string name = "Ludo";
    if (doc.is_object() && doc.contains("scene") && doc["scene"].is_string())
        name = doc["scene"].get<std::string>();
    std::vector<std::unique_ptr<SceneObject>> out;
    std::string error;
    SceneBuilder builder(*rt, "fuzz.json");
    builder.buildFromText(text, name, out, error);
    return 0;
}
