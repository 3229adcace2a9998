#pragma once
// Small scenes that carry the service components, over an asset folder made for the test: the
// house advertisements' pictures (or none), and a configuration of the test's choosing.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/scene/component.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics.hpp"
#include "support/session.hpp"

namespace test {

// Initialises analytics when its scene starts, as the menu does, before the managers start.
class AnalyticsStarter : public Component {
public:
    void Start() override {
        if (Analytics* analytics = Analytics::Instance(runtime())) analytics->InitializeAnalytics();
    }
};

// Pairs of file stem and JSON text. Sessions ask for the name in the "scene" field ("Empty"), not
// the stem. In Ads Menu the order counts: Starter follows Analytics, whose Instance it uses, and
// precedes AdsManager.
inline const char* kServiceScenes[][2] = {
    {"empty", R"({"scene": "Empty", "objects": []})"},
    {"ads_menu", R"({"scene": "Ads Menu", "objects": [
      {"name": "Analytics", "components": [{"type": "Analytics"}]},
      {"name": "Starter", "components": [{"type": "AnalyticsStarter"}]},
      {"name": "AdsManager", "components": [{"type": "AdsManager", "fields": {"bannerPos": "bottom"}}]},
      {"name": "Push", "components": [{"type": "GlobalNotificationHandler"}]},
      {"id": "store", "name": "Store", "components": [{"type": "MoreApps"}]},
      {"name": "MorePlaystoreApps", "position": [492, 56], "size": [56, 56],
       "button": {"target": "store", "handler": "MorePlaystoreApps"}}
    ]})"},
    {"ads_board", R"({"scene": "Ads Board", "objects": [
      {"name": "Push", "components": [{"type": "GlobalNotificationHandler"}]}
    ]})"},
    {"quiet", R"({"scene": "Quiet", "objects": []})"},
    {"push_only", R"({"scene": "Push Only", "objects": [
      {"name": "Push", "components": [{"type": "GlobalNotificationHandler"}]}
    ]})"},
};

struct ServiceAssets {
    bool pictures = true;
    std::string config;  // empty: the game's own file

    // Fills `dir` and returns its path. Use a new folder for each call: the copies below throw
    // when a target file is already there.
    std::string make(const TempDir& dir) const {
        namespace fs = std::filesystem;
        fs::create_directories(dir.path() + "/scenes");
        fs::create_directories(dir.path() + "/config");
        // Each stream is a temporary, closed at the end of its statement, so the files are
        // complete before a session reads them.
        for (auto& [file, text] : kServiceScenes)
            std::ofstream(dir.path() + "/scenes/" + file + ".json") << text;
        // Without pictures there is no `ads` folder at all, rather than an empty one.
        if (pictures) fs::copy(std::string(LUDO_SOURCE_ASSETS) + "/ads", dir.path() + "/ads");
        if (config.empty())
            fs::copy_file(std::string(LUDO_SOURCE_ASSETS) + "/config/services.json",
                          dir.path() + "/config/services.json");
        else
            std::ofstream(dir.path() + "/config/services.json") << config;
        return dir.path();
    }
};

// A session that starts empty, learns the test component and then loads `scene`.
class ServiceSession {
public:
    explicit ServiceSession(const std::string& scene, ServiceAssets assets = {},
                            const std::string& dataDir = "") {
        Session::Options o;
        o.assetDir = assets.make(assetDir_);
        o.scene = "Empty";
        o.dataDir = dataDir;
        s = std::make_unique<Session>(o);
        s->runtime().registry().add<AnalyticsStarter>("AnalyticsStarter");
        load(scene);
    }
    void load(const std::string& scene) {
        s->runtime().loadScene(scene);
        s->wait(1.0 / 60);
    }
    // The `ad` calls of the transcript.
    std::vector<std::string> adCalls() {
        std::vector<std::string> out;
        for (auto& r : s->records("ad")) out.push_back(r["call"]);
        return out;
    }
    std::vector<double> adCallTimes(const std::string& call) {
        std::vector<double> out;
        for (auto& r : s->records("ad"))
            if (r["call"] == call) out.push_back(r["t"]);
        return out;
    }
    std::size_t count(const std::string& event) {
        std::size_t n = 0;
        for (auto& name : s->eventNames()) n += name == event;
        return n;
    }
    const std::string& assetDir() const { return assetDir_.path(); }

    // Declared before `s` so that it is destroyed after it: the folder outlives the session that
    // uses it.
    TempDir assetDir_;
    std::unique_ptr<Session> s;
};

}  // namespace test
