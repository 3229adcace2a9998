#include "storm.hpp"

#include <ostream>
#include <random>
#include <vector>

#include "game_components.hpp"
#include "platform/headless/headless_session.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "save_checks.hpp"
#include "transcript_tap.hpp"

namespace {
// Names that exist nowhere, or only on objects that carry no button: each a plain tap-ignored.
const char* kStrayNames[] = {"",       " ",          "RED PLAYER V", "red player i", "DiceRoll ", "Star",
                             "blocks", "Safe House", "\xff\xfe",     "board",        "DiceImage"};

// Buttons that leave where the player is (or the game): pressed as often as the others, the
// storm would hardly ever see a match through: impatient taps never press them, wild ones
// one time in twenty.
bool leaves(const std::string& name) {
    for (const char* n :
         {"ExitMethod", "yesMethod", "noGameCompleted", "quit", "BackButtonHit", "MorePlaystoreApps"})
        if (name == n) return true;
    return false;
}

// The names of every shown object a tap would press now; the others with a button go to
// `others` (a tap on a hidden or disabled button must do nothing).
std::vector<std::string> pressableNames(Runtime& rt, std::vector<std::string>* others = nullptr) {
    std::vector<std::string> out;
    for (SceneObject* o : rt.objects()) {
        if (o->destroyed || !o->button) continue;
        if (o->activeInHierarchy() && o->button->pressable())
            out.push_back(o->name);
        else if (others && !leaves(o->name))
            others->push_back(o->name);
    }
    return out;
}

bool has(std::string_view line, std::string_view part) { return line.find(part) != std::string_view::npos; }
}  // namespace

StormOutcome runStorm(const std::string& assetDir, const std::string& dataDir, const StormPlan& plan) {
    StormOutcome r;
    std::mt19937_64 rng(plan.seed * 0x9e3779b97f4a7c15ULL + 1);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    std::uint64_t sessionIndex = 0;
    // The saved match outlives each process, as the data folder's file does.
    MemorySaveSlot kept;
    while (r.virtualSeconds < plan.virtualSeconds && r.failure.empty()) {
        MatchChecks checks;
        checks.checkMatchEnd = plan.checkMatchEnd;
        TranscriptTap tap;
        tap.onLine = [&](std::string_view line) {
            checks.onLine(line);
            if (has(line, "\"kind\":\"scene\"")) ++r.scenes;
            if (has(line, "\"kind\":\"ad\"") && has(line, "\"call\":\"show\"")) ++r.interstitials;
            if (has(line, "\"kind\":\"ad\"") && has(line, "\"call\":\"splash\"")) ++r.splashes;
            if (has(line, "\"name\":\"MainMenu_Action_Continue\"")) ++r.continued;
        };
        std::ostream out(&tap);
        HeadlessOptions o;
        o.assetDir = assetDir;
        o.dataDir = dataDir;
        o.seed = plan.seed * 1000 + sessionIndex++;
        o.autoplay = true;
        HeadlessSession session(o, gameHooks(), out);
        Runtime& rt = session.runtime();
        rt.devLog().toStderr = false;
        auto slot = std::make_unique<CheckedSaveSlot>(kept);
        CheckedSaveSlot& saves = *slot;
        rt.setSavedMatch(std::move(slot));
        rt.onError = [&](const std::string& m) { r.failure = "reported runtime error: " + m; };
        // A held back key is down in every frame until it is let go.
        double holdUntil = -1;
        session.afterFrame = [&](Runtime& runtime) {
            checks.afterFrame(runtime);
            if (holdUntil < 0) return;
            if (runtime.now() < holdUntil) {
                runtime.setBackKey(true, false);
            } else {
                runtime.setBackKey(false, true);
                holdUntil = -1;
            }
        };
        std::string error;
        if (!session.start(error)) {
            r.failure = "the first scene was refused: " + error;
            return r;
        }
        const double length = std::min(plan.sessionSeconds, plan.virtualSeconds - r.virtualSeconds);
        // Spells of a few virtual seconds each: calm (autoplay plays on), impatient (many taps a
        // second on whatever can be pressed, but nothing that leaves), and wild (anything at
        // all: stray names, touches anywhere, the back key pressed and held).
        enum class Spell { Calm, Impatient, Wild } spell = Spell::Impatient;
        double spellEnds = 0;
        while (session.time() < length && !session.finished() && r.failure.empty() &&
               checks.failure().empty()) {
            if (session.time() >= spellEnds) {
                const double p = std::uniform_real_distribution<double>(0, 1)(rng);
                spell = p < 0.2 ? Spell::Calm : p < 0.7 ? Spell::Impatient : Spell::Wild;
                spellEnds = session.time() + std::uniform_real_distribution<double>(1, 20)(rng);
            }
            if (spell == Spell::Calm) {
                session.wait(0.5);
                continue;
            }
            // Up to a few taps in one frame, then a pause of a frame to a quarter second.
            const int burst = 1 + static_cast<int>(pick(3));
            for (int b = 0; b < burst; ++b) {
                const double what =
                    spell == Spell::Impatient ? 0 : std::uniform_real_distribution<double>(0, 1)(rng);
                ++r.taps;
                if (what < 0.75) {
                    const auto names = pressableNames(rt);
                    if (!names.empty()) {
                        const std::string& name = names[pick(names.size())];
                        // The sound button, as a player uses it, now and then: each press writes the
                        // settings to the disk.
                        const bool now = name != "SoundToggle" || chance(0.01);
                        const bool allowed =
                            (!leaves(name) && now) || (spell == Spell::Wild && chance(0.002));
                        if (allowed) r.pressed += session.tap(name);
                    }
                } else if (what < 0.90) {
                    std::vector<std::string> hidden;
                    pressableNames(rt, &hidden);
                    if (hidden.empty() || chance(0.3))
                        r.pressed += session.tap(kStrayNames[pick(std::size(kStrayNames))]);
                    else
                        r.pressed += session.tap(hidden[pick(hidden.size())]);
                } else if (what < 0.95) {
                    const float x = std::uniform_real_distribution<float>(-20, 560)(rng);
                    const float y = std::uniform_real_distribution<float>(-20, 980)(rng);
                    r.pressed += rt.pressAt(x, y);
                } else if (what < 0.98) {
                    --r.taps;
                    ++r.backKeys;
                    session.back();
                } else if (holdUntil < 0) {
                    --r.taps;
                    ++r.backKeys;
                    holdUntil = rt.now() + std::uniform_real_distribution<double>(0.1, 3)(rng);
                    rt.setBackKey(true, false);
                }
            }
            session.wait(std::uniform_real_distribution<double>(1.0 / 60, 0.25)(rng));
        }
        r.virtualSeconds += session.time();
        if (r.failure.empty()) r.failure = checks.failure();
        if (r.failure.empty()) r.failure = saves.failure;
        const MatchCounts& c = checks.counts();
        r.counts.rolls += c.rolls;
        r.counts.moves += c.moves;
        r.counts.captures += c.captures;
        r.counts.handOvers += c.handOvers;
        r.counts.frames += c.frames;
        r.counts.matchesEnded += c.matchesEnded;
        r.counts.boardsStarted += c.boardsStarted;
        if (plan.afterSession) plan.afterSession(session.time());
    }
    return r;
}
