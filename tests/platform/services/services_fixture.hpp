#pragma once
// A bare runtime for the local service libraries: its own data folder, a transcript, the log
// kept, and frames run by hand.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/io/transcript.hpp"
#include "platform/scene/audio.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/services.hpp"
#include "support/session.hpp"

namespace test {

// Keeps the records of a transcript, as the headless run does, and plays nothing.
class RecordingHost : public QuietHost {
public:
    explicit RecordingHost(Transcript& transcript) : transcript_(transcript) {}
    Runtime* rt = nullptr;
    Transcript* transcript() override { return &transcript_; }
    void openUrl(const std::string& url, DevLog&) override { rt->record("open", {{"url", url}}); }

private:
    Transcript& transcript_;
};

class ServicesRuntime {
public:
    explicit ServicesRuntime(std::string assetDir = LUDO_SOURCE_ASSETS, std::string dataDir = "")
        : transcript_(out_), host_(transcript_) {
        if (dataDir.empty()) {
            temp_ = std::make_unique<TempDir>();
            dataDir = temp_->path();
        }
        dataDir_ = dataDir;
        rt = std::make_unique<Runtime>(RuntimeOptions{assetDir, dataDir, 1}, host_);
        host_.rt = rt.get();
        services_ = std::make_unique<Services>(*rt);
        rt->setServices(services_.get());
        rt->devLog().toStderr = false;
        rt->devLog().listener = [this](std::string_view l) {
            logs.emplace_back(l);
            rt->record("log", {{"text", std::string(l)}});
        };
        rt->onLoudError = [](const std::string& m) { ADD_FAILURE() << "loud error: " << m; };
    }

    ~ServicesRuntime() {
        rt.reset();
        services_.reset();
    }

    // Runs frames at 60 a second until the clock reaches `until`.
    void runTo(double until) {
        while (static_cast<double>(frame_ + 1) / 60 <= until + 1e-9)
            rt->runFrame(static_cast<double>(++frame_) / 60);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->runFrame(static_cast<double>(++frame_) / 60);
    }
    // The back key as the headless `back` gives it: held in one frame, released in the next.
    void back(const std::function<void()>& onRelease) {
        rt->setBackKey(true, false);
        frames(1);
        rt->setBackKey(false, true);
        onRelease();
        frames(1);
    }

    std::vector<nlohmann::json> records(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        std::istringstream in(out_.str());
        std::string line;
        while (std::getline(in, line))
            if (auto j = nlohmann::json::parse(line); j["kind"] == kind) out.push_back(j);
        return out;
    }
    std::vector<std::string> adCalls() const {
        std::vector<std::string> out;
        for (auto& r : records("ad")) out.push_back(r["call"]);
        return out;
    }
    std::string transcript() const { return out_.str(); }
    const std::string& dataDir() const { return dataDir_; }

    std::unique_ptr<Runtime> rt;
    std::vector<std::string> logs;

private:
    std::unique_ptr<TempDir> temp_;
    std::string dataDir_;
    std::ostringstream out_;
    Transcript transcript_;
    RecordingHost host_;
    std::unique_ptr<Services> services_;
    std::uint64_t frame_ = 0;
};

}  // namespace test
