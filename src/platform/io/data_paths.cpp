/*
 * Picks the asset folder and the data folder from the environment first and from fallbacks after,
 * and creates a folder path level by level. An environment variable set to an empty text counts as
 * not set.
 */
#include "platform/io/data_paths.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
bool isDir(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string programDir(const char* argv0) {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink adds no terminating zero, so the length comes from n; when it fails, argv0 stands
    // in.
    std::string exe = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string(argv0 ? argv0 : "");
    auto slash = exe.find_last_of('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}
}  // namespace

std::string paths::assetDir(const char* argv0) {
    if (const char* env = std::getenv("LUDO_ASSETS"); env && *env) return env;
    std::string dir = programDir(argv0);
    for (const std::string& candidate : {dir + "/assets", dir + "/../assets"})
        if (isDir(candidate + "/scenes")) return candidate;
#ifdef LUDO_SOURCE_ASSETS
    return LUDO_SOURCE_ASSETS;
#else
    return dir + "/assets";
#endif
}

std::string paths::defaultDataDir() {
    // The same folder SDL's preference path gives the window: $XDG_DATA_HOME/Org/App/.
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = ".";
    }
    return base + "/PipAndPawn/Ludo";
}

bool paths::makeDataDir(const std::string& dir, std::string& error) {
    std::string path;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading slash: "/a/b" is tried as "/a", then as
        // "/a/b", each parent before its child.
        pos = dir.find('/', pos + 1);
        path = dir.substr(0, pos);
        if (path.empty() || isDir(path)) continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
    }
    // EEXIST is let through above, as another process may have made the folder meanwhile, but a
    // plain file in the way gives it too; this check tells them apart.
    if (!isDir(dir)) {
        error = dir + ": not a folder";
        return false;
    }
    return true;
}
