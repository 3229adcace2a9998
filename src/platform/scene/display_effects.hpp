#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/motion/geometry.hpp"
#include "platform/scene/draw_list.hpp"

class Runtime;
class SceneObject;

// What the display adds to the scene's plain draw list so that a board reads at a glance. It
// only changes the picture: positions, touch areas, trigger boxes and the game's timing stay
// as the scene has them, and nothing here is seen by the game. Driven by the objects'
// DisplayHints:
// - stacking objects (the pawns' tokens, with everything under them) that stand on the same
//   point are drawn smaller and side by side; one alone is drawn as it is;
// - a stacking object that moves is drawn above every other stacking object;
// - one that leaves its point at once, without moving (a captured pawn sent to its base), is
//   seen going: it fades out where it was drawn and fades in where it now stands;
// - a pulsing image fades gently in and out;
// - a counting object shows how many stacking objects stand on its parent's point, and is
//   left out while none does.
// It keeps what it drew last time to see the jumps, so one instance serves one display.
class DisplayEffects {
public:
    static constexpr double kLeaveSeconds = 0.6;  // how long a jump's fades take
    static constexpr double kPulseSeconds = 1.2;  // one pulse, faint to full and back

    // The frame's list at the runtime's current time.
    DrawList build(const Runtime& runtime);
    // Whether the last list changes with time alone (a ring pulses, a token fades), so that a
    // backend keeps drawing frames while nothing else happens.
    bool animating() const { return animating_; }

    // Where the k-th of n stacked objects is drawn: offset from the shared point in units of
    // the object's width, and the scale it is drawn at.
    struct Slot {
        float dx, dy, scale;
    };
    static Slot stackSlot(int k, int n);

private:
    struct Seen {
        Vec3 position;
        bool moving = false;
        DrawList drawn;  // the object's own items as drawn last time
    };
    struct Ghost {
        DrawItem item;
        double start;
    };
    std::unordered_map<std::uint64_t, Seen> seen_;        // stacking objects by id, last time
    std::unordered_map<std::uint64_t, double> arrivals_;  // fading in since
    std::vector<Ghost> ghosts_;
    std::uint64_t objectsVersion_ = ~std::uint64_t{0};
    bool animating_ = false;
};
