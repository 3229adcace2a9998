#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "box_grid.hpp"
#include "path.hpp"

// The stretches of a path, as distance travelled along it, that come within a margin of the
// edge of some area, from inside or from outside. A box whose reference point stands outside
// every stretch can go a step shorter than the margin without entering or leaving any area: the
// clock may pass over such steps of a move without looking at its contacts.
class EdgeBands {
public:
    // The stretches of the whole path near the areas, found for a margin of at least `margin`:
    // those found for an earlier move on the same line past the same areas when there are some
    // (a match makes the moves of the one before, heard with the same boxes), found now
    // otherwise. Bounded; when full it starts over.
    static std::shared_ptr<const EdgeBands> kept(const MotionPath& path, const std::vector<Rect>& areas,
                                                 double margin);
    // Notes the pieces of the path from `from` on that come within `widest` of some area.
    void build(const MotionPath& path, double from, const std::vector<Rect>& areas, double widest);
    const std::vector<Rect>& areas() const { return areas_; }
    double widest() const { return widest_; }
    // Where the first stretch within `margin` (at most the widest) at or after `s` begins: `s`
    // itself when a stretch holds it, infinity when none comes.
    double clearUntil(const MotionPath& path, double s, double margin) const;

private:
    std::vector<Rect> areas_;
    double widest_ = 0;
    // The pieces of the path (from sample k to k + 1) near each area, in the order of the path.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> near_;  // piece, area
};
