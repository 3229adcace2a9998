#include "platform/headless/headless_run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/headless/headless_session.hpp"
#include "platform/headless/script.hpp"
#include "platform/host/run_options.hpp"
#include "platform/io/data_paths.hpp"
#include "platform/scene/runtime.hpp"

namespace {
// A script is a file of short command lines; one larger than this is not a script, and held
// whole (with its parsed commands) it would take the memory of the machine.
constexpr std::size_t kMaxScriptSize = 16 * 1024 * 1024;

// Reads the script from a file, a pipe or standard input; a folder, an unreadable file or one
// over the limit is refused.
bool readScript(const std::string& name, std::string& text, std::string& error) {
    const bool fromStdin = name == "-";
    const std::string what = fromStdin ? "standard input" : name;
    int fd = fromStdin ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return (error = what + ": cannot be read: " + std::strerror(errno), false);
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        error = what + ": cannot be read: " + std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        ok = (error = what + ": is a folder, not a script", false);
    text.clear();
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = (error = what + ": cannot be read: " + std::strerror(errno), false);
        } else if (n == 0) {
            break;
        } else if (text.size() + static_cast<std::size_t>(n) > kMaxScriptSize) {
            ok = (error = what + ": larger than " + std::to_string(kMaxScriptSize / (1024 * 1024)) +
                          " MiB, not a script",
                  false);
        } else {
            text.append(buf, static_cast<std::size_t>(n));
        }
    }
    if (!fromStdin) ::close(fd);
    return ok;
}

}  // namespace

int runHeadless(int argc, char** argv, const GameHooks& hooks) {
    CommandLine o;
    std::string error;
    if (!parseCommandLine(argc, argv, true, o, error)) {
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
        std::fprintf(stderr, "ludo: %s: %s\n", o.script == "-" ? "standard input" : o.script.c_str(),
                     error.c_str());
        return 2;
    }
    HeadlessOptions so;
    static_cast<SessionOptions&>(so) = o.session;
    so.dataDir = o.dataDir.empty() ? paths::defaultDataDir() : o.dataDir;
    if (!paths::makeDataDir(so.dataDir, error)) {
        std::fprintf(stderr, "ludo: --data-dir: %s\n", error.c_str());
        return 2;
    }

    std::ios::sync_with_stdio(false);
    so.assetDir = paths::assetDir(argc > 0 ? argv[0] : nullptr);
    HeadlessSession session(so, hooks, std::cout);
    if (!session.start(error)) {
        std::cout.flush();
        return 1;
    }
    for (const ScriptCommand& cmd : script) session.run(cmd);
    std::cout.flush();
    // The clock ran far ahead of real time: the analytics upload gets a few real seconds to
    // hand the collector what is left (no frame runs any more, so none waits for it).
    session.services().analytics().drainUploads(std::chrono::seconds(5));
    return 0;
}
