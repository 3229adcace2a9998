#pragma once
#include <cstdint>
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
    // The stretches of the path from `from` on, around the edges of the open areas.
    void build(const MotionPath& path, double from, const std::vector<Rect>& areas, double margin);
    // The same for the same path and areas with a margin no wider than build's, from a later
    // `from`: only the pieces of the path build found near some area are looked at again.
    void narrow(const MotionPath& path, double from, double margin);
    const std::vector<Rect>& areas() const { return areas_; }
    double widest() const { return widest_; }
    double margin() const { return margin_; }
    // Where the first stretch at or after `s` begins: `s` itself when a stretch holds it,
    // infinity when none comes.
    double clearUntil(double s) const;

private:
    // Adds the stretches of one piece of the path around one area's edge.
    void addBands(const MotionPath& path, std::size_t piece, const Rect& area, double margin);
    void merge();

    std::vector<Rect> areas_;
    double widest_ = 0, margin_ = 0;
    // The pieces of the path (from sample k to k + 1) within the widest margin of each area.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> near_;  // area, piece
    std::vector<Rect> runBounds_;  // room for build
    std::vector<std::pair<double, double>> bands_;  // apart from one another, in order
};
