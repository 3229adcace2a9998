#include "session.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/scene/scene_object.hpp"

namespace test {

Session::Session(Options o) {
    if (o.dataDir.empty()) {
        temp_ = std::make_unique<TempDir>();
        dataDir_ = temp_->path();
    } else {
        dataDir_ = o.dataDir;
    }
    HeadlessOptions ho = o;
    if (ho.assetDir.empty()) ho.assetDir = LUDO_SOURCE_ASSETS;
    ho.dataDir = dataDir_;
    session_ = std::make_unique<HeadlessSession>(ho, gameHooks(), out_);
    session_->runtime().devLog().toStderr = false;
    session_->runtime().onError = [](const std::string& m) {
        ADD_FAILURE() << "reported runtime error: " << m;
    };
    std::string error;
    if (!session_->start(error)) ADD_FAILURE() << "first scene refused: " << error;
}

nlohmann::json Session::state() {
    // Writes a fresh state record to the transcript, which is then the last of its kind.
    session_->state();
    return records("state").back();
}

std::vector<nlohmann::json> Session::records() {
    std::vector<nlohmann::json> out;
    std::istringstream in(out_.str());
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

std::vector<nlohmann::json> Session::records(const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (auto& r : records())
        if (r["kind"] == kind) out.push_back(r);
    return out;
}

std::vector<std::string> Session::logs() {
    std::vector<std::string> out;
    for (auto& r : records("log")) out.push_back(r["text"]);
    return out;
}

std::vector<std::string> Session::eventNames() {
    std::vector<std::string> out;
    for (auto& r : records("event")) out.push_back(r["name"]);
    return out;
}

std::vector<std::string> Session::sounds() {
    std::vector<std::string> out;
    for (auto& r : records("sound")) out.push_back(r["cue"]);
    return out;
}

std::vector<nlohmann::json> eventsNamed(const std::vector<nlohmann::json>& records, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (auto& r : records)
        if (r["kind"] == "event" && r["name"] == name)
            out.push_back(r.contains("params") ? r["params"] : nlohmann::json::array());
    return out;
}

// Input and output go through files rather than pipes, so neither process can block on a full pipe
// while the other waits.
ProgramResult runLudo(const std::vector<std::string>& args, const std::string& input) {
    TempDir io;
    std::string in = io.file("in"), out = io.file("out"), err = io.file("err");
    std::ofstream(in) << input;
    pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen(in.c_str(), "r", stdin);
        std::freopen(out.c_str(), "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        std::vector<char*> argv;
        std::string program = LUDO_BINARY;
        argv.push_back(program.data());
        // execv wants writable char pointers, which const arguments cannot give; the copy must
        // live until the call.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::setenv("LUDO_ASSETS", LUDO_SOURCE_ASSETS, 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    auto slurp = [](const std::string& p) {
        std::ifstream f(p);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    };
    // A normal exit gives its own status, 127 if the program could not be started. A signal gives
    // 128 plus its number, so signal 11 reads as 139.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), slurp(out), slurp(err)};
}

std::unique_ptr<Session> startPastTheSplash(const std::string& dataDir, std::uint64_t seed, bool autoplay) {
    Session::Options o;
    o.dataDir = dataDir;
    o.seed = seed;
    o.autoplay = autoplay;
    auto s = std::make_unique<Session>(o);
    s->tap("AdSplash");
    s->wait(0.1);
    return s;
}

}  // namespace test
