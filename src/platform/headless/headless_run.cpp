#include "headless_run.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "../paths.hpp"
#include "../runtime.hpp"
#include "../transcript.hpp"
#include "headless_audio.hpp"
#include "script.hpp"

namespace {
struct Options {
    std::string dataDir;
    std::uint64_t seed = 0;
    bool seeded = false;
    std::vector<int> dice;
    std::string scene;
    int fps = 60;
    bool autoplay = false;
    std::string script = "-";
};

bool parseUnsigned(const std::string& s, unsigned long long max, unsigned long long& out) {
    if (s.empty() || s.size() > 20) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    errno = 0;
    out = std::strtoull(s.c_str(), nullptr, 10);
    return errno == 0 && out <= max;
}

bool parseDice(const std::string& list, std::vector<int>& out, std::string& error) {
    std::stringstream ss(list);
    std::string item;
    out.clear();
    while (std::getline(ss, item, ',')) {
        unsigned long long v = 0;
        if (!parseUnsigned(item, 1000, v) || v < 1 || v > 6) {
            error = "--dice: '" + item + "' is not a die value from 1 to 6";
            return false;
        }
        out.push_back(static_cast<int>(v));
    }
    if (out.empty() || list.back() == ',') {
        error = "--dice: expects a comma-separated list of values from 1 to 6";
        return false;
    }
    return true;
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + ": needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            continue;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
            if (o.dataDir.empty()) return (error = "--data-dir: needs a folder", false);
        } else if (a == "--seed") {
            unsigned long long n = 0;
            if (!value(v)) return false;
            if (!parseUnsigned(v, ~0ULL, n)) return (error = "--seed: '" + v + "' is not a whole number", false);
            o.seed = n;
            o.seeded = true;
        } else if (a == "--dice") {
            if (!value(v) || !parseDice(v, o.dice, error)) return false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
            if (o.scene.empty()) return (error = "--scene: needs a scene name", false);
        } else if (a == "--fps") {
            unsigned long long n = 0;
            if (!value(v)) return false;
            if (!parseUnsigned(v, 1000, n) || n < 1) return (error = "--fps: '" + v + "' is not a frame rate from 1 to 1000", false);
            o.fps = static_cast<int>(n);
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            error = "unknown option '" + a + "'";
            return false;
        } else {
            if (haveScript) return (error = "more than one script given ('" + a + "')", false);
            o.script = a;
            haveScript = true;
        }
    }
    return true;
}

bool readScript(const std::string& name, std::string& text, std::string& error) {
    std::stringstream ss;
    if (name == "-") {
        ss << std::cin.rdbuf();
    } else {
        std::ifstream in(name, std::ios::binary);
        if (!in) return (error = name + ": cannot be read", false);
        ss << in.rdbuf();
    }
    text = ss.str();
    return true;
}

// Steps the runtime frame by frame on its virtual clock.
class Clock {
public:
    Clock(Runtime& rt, int fps, Autoplayer* autoplay) : rt_(rt), fps_(fps), autoplay_(autoplay) {}

    double time() const { return static_cast<double>(frame_) / fps_; }

    // Runs every frame up to and including the one at `target` (within rounding).
    void runUntil(double target) {
        while (!rt_.quitRequested() && static_cast<double>(frame_ + 1) / fps_ <= target + 1e-9) step();
    }
    void step() {
        ++frame_;
        rt_.runFrame(time());
        if (autoplay_ && !rt_.quitRequested()) autoplay_->afterFrame(rt_);
    }

private:
    Runtime& rt_;
    int fps_;
    Autoplayer* autoplay_;
    std::uint64_t frame_ = 0;
};
}  // namespace

int runHeadless(int argc, char** argv, const GameHooks& hooks) {
    Options o;
    std::string error;
    if (!parseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "ludo: %s\n", error.c_str());
        return 2;
    }
    std::string text;
    std::vector<ScriptCommand> script;
    if (!readScript(o.script, text, error)) {
        std::fprintf(stderr, "ludo: %s\n", error.c_str());
        return 2;
    }
    if (!parseScript(text, script, error)) {
        std::fprintf(stderr, "ludo: %s: %s\n", o.script == "-" ? "standard input" : o.script.c_str(), error.c_str());
        return 2;
    }
    if (o.dataDir.empty()) o.dataDir = paths::defaultDataDir();
    if (!paths::makeDataDir(o.dataDir, error)) {
        std::fprintf(stderr, "ludo: --data-dir: %s\n", error.c_str());
        return 2;
    }
    if (!o.seeded) o.seed = (std::uint64_t(std::random_device{}()) << 32) | std::random_device{}();

    std::ios::sync_with_stdio(false);
    Transcript transcript(std::cout);
    HeadlessAudio audio;
    RuntimeOptions ro{paths::assetDir(argc > 0 ? argv[0] : nullptr), o.dataDir, o.seed};
    Runtime rt(ro, audio);
    rt.transcript = &transcript;
    audio.runtime = &rt;
    rt.devLog().listener = [&rt](std::string_view line) { rt.record("log", {{"text", std::string(line)}}); };
    rt.setSettings(std::make_unique<FileSettingsStore>(o.dataDir + "/settings.json", rt.devLog()));
    rt.urlOpener = [&rt](const std::string& url) { rt.record("open", {{"url", url}}); };
    for (int v : o.dice) rt.random().scripted->push_back(v);
    if (hooks.registerComponents) hooks.registerComponents(rt);

    std::unique_ptr<Autoplayer> autoplay;
    if (o.autoplay && hooks.makeAutoplayer) autoplay = hooks.makeAutoplayer();
    Clock clock(rt, o.fps, autoplay.get());

    const std::string first = o.scene.empty() ? hooks.firstScene : o.scene;
    if (!rt.loadSceneNow(first, error)) {
        rt.Log("scene load refused: " + error);
        std::cout.flush();
        return 1;
    }
    double scriptTime = 0;
    for (const ScriptCommand& cmd : script) {
        if (rt.quitRequested()) break;
        switch (cmd.kind) {
            case ScriptCommand::Kind::Wait:
                scriptTime += cmd.seconds;
                clock.runUntil(scriptTime);
                break;
            case ScriptCommand::Kind::Tap:
                rt.tapByName(cmd.name);
                break;
            case ScriptCommand::Kind::Back:
                rt.setBackKey(true, false);
                clock.step();
                rt.setBackKey(false, true);
                clock.step();
                scriptTime = std::max(scriptTime, clock.time());
                break;
            case ScriptCommand::Kind::State:
                rt.record("state", rt.stateRecord());
                break;
            case ScriptCommand::Kind::Quit:
                rt.Quit();
                break;
        }
    }
    std::cout.flush();
    return 0;
}
