#pragma once
// A bare runtime for the local service libraries: its own data folder, a transcript, the log
// kept, and frames run by hand.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock/frame_stepper.hpp"
#include "platform/host/file_host.hpp"
#include "platform/io/transcript.hpp"
#include "platform/scene/audio.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/services.hpp"
#include "support/temp_dir.hpp"

namespace test {

// Keeps the records of a transcript and the service files in a data folder, as the headless run
// does, settings in memory, and plays nothing.
class RecordingHost : public FileHost {
public:
    RecordingHost(Transcript& transcript, std::string dataDir) : transcript_(transcript) {
        keepFilesIn(std::move(dataDir));
    }
    Runtime* rt = nullptr;
    PushService* service = nullptr;  // the platform's push service, when a test has one
    AudioBackend& audio() override { return quiet_.audio(); }
    std::unique_ptr<SettingsStore> settingsStore(DevLog& log) override { return quiet_.settingsStore(log); }
    PushService* pushService() override { return service; }
    Transcript* transcript() override { return &transcript_; }
    void openUrl(const std::string& url, DevLog&) override { rt->record("open", {{"url", url}}); }

private:
    Transcript& transcript_;
    QuietHost quiet_;
};

class ServicesRuntime {
public:
    explicit ServicesRuntime(std::string assetDir = LUDO_SOURCE_ASSETS, std::string dataDir = "")
        : transcript_(out_) {
        if (dataDir.empty()) {
            temp_ = std::make_unique<TempDir>();
            dataDir = temp_->path();
        }
        dataDir_ = dataDir;
        host_ = std::make_unique<RecordingHost>(transcript_, dataDir);
        rt = std::make_unique<Runtime>(RuntimeOptions{assetDir, 1}, *host_);
        host_->rt = rt.get();
        services_ = std::make_unique<Services>(*rt);
        rt->setServices(services_.get());
        // Every frame is run.
        stepper_ = std::make_unique<FrameStepper>(*rt, 60, true);
        rt->devLog().toStderr = false;
        rt->devLog().listener = [this](std::string_view l) {
            logs.emplace_back(l);
            rt->record("log", {{"text", std::string(l)}});
        };
        rt->onError = [](const std::string& m) { ADD_FAILURE() << "reported error: " << m; };
    }

    ~ServicesRuntime() {
        stepper_.reset();
        rt.reset();
        services_.reset();
    }

    // Runs frames at 60 a second until the clock reaches `until`.
    void runTo(double until) {
        while (stepper_->timeOf(stepper_->frame() + 1) <= until + 1e-9) stepper_->step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) stepper_->step();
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
    RecordingHost& host() { return *host_; }

    std::unique_ptr<Runtime> rt;
    std::vector<std::string> logs;

private:
    std::unique_ptr<TempDir> temp_;
    std::string dataDir_;
    std::ostringstream out_;
    Transcript transcript_;
    std::unique_ptr<RecordingHost> host_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<FrameStepper> stepper_;
};

}  // namespace test
