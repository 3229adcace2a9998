#pragma once
// Test support for the game's tests: an in-process headless run of the game with its transcript
// parsed, and the built `ludo` program run as a player would.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game_components.hpp"
#include "platform/headless/headless_session.hpp"
#include "platform/io/save_slot.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "support/temp_dir.hpp"

namespace test {

// Runs the real game in-process, as `ludo --headless` does, with the assets of the source tree.
// Reported runtime errors fail the test.
class Session {
public:
    // As for the program; an empty data folder means a fresh temporary one, an empty asset
    // folder the source tree's.
    using Options = HeadlessOptions;
    explicit Session(Options options);
    Session() : Session(Options{}) {}

    HeadlessSession& headless() { return *session_; }
    Runtime& runtime() { return session_->runtime(); }
    // The saved match kept in memory instead of the data folder: for long runs of whole matches,
    // whose thousands of hand-overs would otherwise each wait for the disk. Each save is still
    // made; what reaches the folder is the saved match's own tests' business.
    void keepSavedMatchInMemory() { runtime().setSavedMatch(std::make_unique<MemorySaveSlot>()); }
    const std::string& dataDir() const { return dataDir_; }

    // Script commands.
    void wait(double s) { session_->wait(s); }
    bool tap(const std::string& name) { return session_->tap(name); }
    void back() { session_->back(); }
    nlohmann::json state();

    // The transcript so far, parsed.
    std::vector<nlohmann::json> records();
    std::vector<nlohmann::json> records(const std::string& kind);
    std::vector<std::string> logs();
    std::vector<std::string> eventNames();
    std::vector<std::string> sounds();
    std::string transcriptText() const { return out_.str(); }
    // The same without a copy, for checks that read it after every frame.
    std::string_view transcriptView() const { return out_.view(); }

    // The component of that type on the first object that has one.
    template <class T>
    T* find() {
        for (SceneObject* o : runtime().objects())
            if (!o->destroyed)
                if (T* c = o->getComponent<T>()) return c;
        return nullptr;
    }

private:
    std::unique_ptr<TempDir> temp_;
    std::string dataDir_;
    std::ostringstream out_;
    std::unique_ptr<HeadlessSession> session_;
};

// The event records named `name`, as lists of [param, value] pairs (empty for no params).
std::vector<nlohmann::json> eventsNamed(const std::vector<nlohmann::json>& records, const std::string& name);

// Runs the real `ludo` program; returns its exit status, with standard output and error.
struct ProgramResult {
    int status;
    std::string out, err;
};
ProgramResult runLudo(const std::vector<std::string>& args, const std::string& input = "");

// A session of the game on that data folder, the splash tapped away: the menu's first screen.
std::unique_ptr<Session> startPastTheSplash(const std::string& dataDir, std::uint64_t seed, bool autoplay);

}  // namespace test
