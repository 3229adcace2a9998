#pragma once
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vec.hpp"

class SceneObject;

// Trigger contacts between axis-aligned boxes. A box's components are told once each time it
// begins to touch another box (touching edges do not count). A box carried by a tween is swept
// from where it stood before the frame, so a fast move across a box within one frame still
// reports the contact; a box put somewhere at once is tested where it lands.
class Contacts {
public:
    // Finds new contacts among the shown boxes of `objects` and tells both sides.
    void update(const std::vector<SceneObject*>& objects);
    void forget(std::uint64_t objectId);
    std::size_t touchingPairs() const { return touching_.size(); }

private:
    struct Box {
        SceneObject* object;
        Vec3 from, to;  // centre before and after this frame
        Size2 half;
        bool moved;
    };
    static bool overlaps(Vec3 a, Size2 ha, Vec3 b, Size2 hb);
    static bool sweepHits(const Box& moving, const Box& other);

    std::unordered_map<std::uint64_t, Vec3> last_;          // where each box was last frame
    std::set<std::pair<std::uint64_t, std::uint64_t>> touching_;
};
