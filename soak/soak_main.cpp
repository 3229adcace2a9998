// ludo_soak: long runs of the whole game with every invariant checked.
//
//   ludo_soak matches N [--first-seed S] [--jobs J] [--fps F]
//       N seeded --autoplay matches, the kinds in turn (2, 3, 4 players; friends, computer),
//       each to its winners panel and replay; J worker processes (default: one for each
//       processor this run may use, as `nproc` counts them); the virtual clock at F frames a
//       second (default 60).
//   ludo_soak storm HOURS [--seed S] [--jobs J]
//       tap storms over the menu, the board, the panels and the advertisements: HOURS of virtual
//       time in all, shared out over J workers with seeds S, S+1, ...
//
// Prints one line per failure, its progress at every tenth of the run, and a summary; exits 1
// when anything broke. Built with the sanitizers (scripts/soak.sh), a worker that trips one dies
// and fails the run too.
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "checked_match.hpp"
#include "platform/io/data_paths.hpp"
#include "storm.hpp"

namespace {
struct Args {
    std::string mode;
    double amount = 0;
    std::uint64_t seed = 1;
    unsigned jobs = 0;
    int fps = 60;
};

// The processors this process may run on (its affinity mask, as `nproc` and `taskset` see it),
// not the machine's count: a run given part of the machine keeps to it.
unsigned usableProcessors() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, static_cast<unsigned>(::sysconf(_SC_NPROCESSORS_ONLN)));
}

bool parse(int argc, char** argv, Args& a) {
    if (argc < 3) return false;
    a.mode = argv[1];
    char* end = nullptr;
    a.amount = std::strtod(argv[2], &end);
    if (*end || a.amount <= 0 || (a.mode != "matches" && a.mode != "storm")) return false;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        const unsigned long long v = std::strtoull(argv[i + 1], &end, 10);
        if (*end) return false;
        if (opt == "--first-seed" || opt == "--seed")
            a.seed = v;
        else if (opt == "--jobs")
            a.jobs = static_cast<unsigned>(v);
        else if (opt == "--fps" && v >= 1 && v <= 1000)
            a.fps = static_cast<int>(v);
        else
            return false;
    }
    if (argc % 2 == 0) return false;
    if (a.jobs == 0) a.jobs = usableProcessors();
    return true;
}

// What one worker reports, a line at a time, through its pipe: lines of whole results, and for a
// storm "ran SECONDS" after each process.
void report(int fd, const std::string& line) {
    std::string l = line + "\n";
    const char* p = l.data();
    std::size_t left = l.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::string workDir(unsigned worker) {
    auto dir = std::filesystem::temp_directory_path() /
               ("ludo-soak-" + std::to_string(::getpid()) + "-" + std::to_string(worker));
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Worker `k` of `jobs`: its share of the run. Lines: "ok KIND SECONDS ROLLS MOVES CAPTURES" or
// "FAIL what".
void work(const Args& a, unsigned k, int fd) {
    const std::string assets = paths::assetDir(nullptr);
    const std::string data = workDir(k);
    if (a.mode == "matches") {
        const auto n = static_cast<std::uint64_t>(a.amount);
        for (std::uint64_t i = k; i < n; i += a.jobs) {
            MatchPlan plan = soakPlan(i, a.seed);
            plan.fps = a.fps;
            const MatchOutcome r = playCheckedMatch(assets, data, plan);
            if (!r.failure.empty()) {
                report(fd, "FAIL " + plan.name() + ": " + r.failure);
                continue;
            }
            report(fd, "ok " + std::to_string(plan.players) + (plan.computer ? "C " : "F ") +
                           std::to_string(r.virtualSeconds) + " " + std::to_string(r.counts.rolls) + " " +
                           std::to_string(r.counts.moves) + " " + std::to_string(r.counts.captures));
        }
    } else {
        StormPlan plan;
        plan.seed = a.seed + k;
        plan.virtualSeconds = a.amount * 3600 / a.jobs;
        plan.afterSession = [fd](double seconds) { report(fd, "ran " + std::to_string(seconds)); };
        const StormOutcome r = runStorm(assets, data, plan);
        if (!r.failure.empty()) report(fd, "FAIL storm seed " + std::to_string(plan.seed) + ": " + r.failure);
        report(fd, "storm " + std::to_string(r.virtualSeconds) + " " + std::to_string(r.taps) + " " +
                       std::to_string(r.pressed) + " " + std::to_string(r.backKeys) + " " +
                       std::to_string(r.counts.moves) + " " + std::to_string(r.counts.matchesEnded) + " " +
                       std::to_string(r.scenes) + " " + std::to_string(r.interstitials));
    }
    std::filesystem::remove_all(data);
}
}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (!parse(argc, argv, a)) {
        std::fprintf(stderr,
                     "usage: ludo_soak matches N [--first-seed S] [--jobs J] [--fps F]\n"
                     "       ludo_soak storm HOURS [--seed S] [--jobs J]\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<pid_t> workers;
    std::vector<int> pipes;
    for (unsigned k = 0; k < a.jobs; ++k) {
        int fds[2];
        if (::pipe(fds) != 0) return 1;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            work(a, k, fds[1]);
            ::close(fds[1]);
            // A normal exit, so the leak check of a sanitizer build runs in every worker.
            std::exit(0);
        }
        ::close(fds[1]);
        workers.push_back(pid);
        pipes.push_back(fds[0]);
    }
    std::uint64_t ok = 0, failed = 0, rolls = 0, moves = 0, captures = 0;
    double virtualSeconds = 0, taps = 0, pressed = 0, backs = 0, ended = 0, scenes = 0, ads = 0;
    // Progress at every tenth of the run: matches done, or virtual seconds of storm run.
    const double whole = a.mode == "matches" ? a.amount : a.amount * 3600;
    double done = 0;
    int tenthsShown = 0;
    auto progress = [&](double more) {
        done += more;
        const int tenths = static_cast<int>(done * 10 / whole);
        if (tenths <= tenthsShown || tenths >= 10) return;
        tenthsShown = tenths;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (a.mode == "matches")
            std::printf("soak: %.0f of %.0f matches, %llu failed, %.0f s\n", done, whole,
                        static_cast<unsigned long long>(failed), wall);
        else
            std::printf("storm: %.1f of %g virtual hours, %llu failed, %.0f s\n", done / 3600, a.amount,
                        static_cast<unsigned long long>(failed), wall);
        std::fflush(stdout);
    };
    auto take = [&](const std::string& line) {
        if (line.rfind("FAIL ", 0) == 0) {
            ++failed;
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
            if (a.mode == "matches") progress(1);
        } else if (line.rfind("ok ", 0) == 0) {
            char kind[8];
            double s = 0;
            unsigned long long r = 0, m = 0, c = 0;
            if (std::sscanf(line.c_str(), "ok %7s %lf %llu %llu %llu", kind, &s, &r, &m, &c) == 5) {
                ++ok;
                virtualSeconds += s;
                rolls += r;
                moves += m;
                captures += c;
                progress(1);
            }
        } else if (line.rfind("ran ", 0) == 0) {
            progress(std::strtod(line.c_str() + 4, nullptr));
        } else if (line.rfind("storm ", 0) == 0) {
            double s, t, p, b, mv, e, sc, ad;
            if (std::sscanf(line.c_str(), "storm %lf %lf %lf %lf %lf %lf %lf %lf", &s, &t, &p, &b, &mv, &e,
                            &sc, &ad) == 8) {
                virtualSeconds += s;
                taps += t;
                pressed += p;
                backs += b;
                moves += static_cast<std::uint64_t>(mv);
                ended += e;
                scenes += sc;
                ads += ad;
            }
        }
    };
    // Every worker's lines as they come (a worker's pipe read only after the one before it ended
    // would show nothing until the end, and a full pipe would hold its worker up).
    std::vector<pollfd> polled;
    for (int fd : pipes) polled.push_back({fd, POLLIN, 0});
    std::vector<std::string> pending(pipes.size());
    std::size_t open = pipes.size();
    while (open > 0) {
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            std::perror("ludo_soak: poll");
            return 1;
        }
        for (std::size_t k = 0; k < polled.size(); ++k) {
            if (polled[k].fd < 0 || polled[k].revents == 0) continue;
            char buf[4096];
            const ssize_t n = ::read(polled[k].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(polled[k].fd);
                polled[k].fd = -1;
                --open;
                continue;
            }
            pending[k].append(buf, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending[k].find('\n')) != std::string::npos;) {
                take(pending[k].substr(0, end));
                pending[k].erase(0, end + 1);
            }
        }
    }
    int crashed = 0;
    for (pid_t pid : workers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++crashed;
            std::printf("FAIL a worker died (%s %d)\n", WIFSIGNALED(status) ? "signal" : "status",
                        WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (a.mode == "matches") {
        std::printf(
            "soak: %llu matches ended with their winners panel and replay, %llu failed; %llu rolls, "
            "%llu moves, %llu captures, %.1f virtual hours; %.0f s on %u workers\n",
            static_cast<unsigned long long>(ok), static_cast<unsigned long long>(failed),
            static_cast<unsigned long long>(rolls), static_cast<unsigned long long>(moves),
            static_cast<unsigned long long>(captures), virtualSeconds / 3600, wall, a.jobs);
        if (ok + failed != static_cast<std::uint64_t>(a.amount)) ++crashed;
    } else {
        std::printf(
            "storm: %.2f virtual hours, %.0f taps (%.0f pressed something), %.0f back keys, %llu moves, "
            "%.0f matches ended, %.0f scene loads, %.0f interstitials asked for; %llu failed; %.0f s on %u "
            "workers\n",
            virtualSeconds / 3600, taps, pressed, backs, static_cast<unsigned long long>(moves), ended,
            scenes, ads, static_cast<unsigned long long>(failed), wall, a.jobs);
    }
    return failed == 0 && crashed == 0 ? 0 : 1;
}
