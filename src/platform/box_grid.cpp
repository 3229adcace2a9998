/*
 * Sorts boxes into cells kept row by row in one vector. reset must come first, as it sizes the
 * cells the others index. cellsOf turns a rectangle into an inclusive range of cells, which insert
 * and remove then walk.
 */
#include "box_grid.hpp"

#include <algorithm>
#include <cmath>

void BoxGrid::reset(const Rect& area, float cellSize) {
    // A few thousand cells at most, whatever the spread: far-flung boxes make the cells bigger.
    constexpr int kMaxPerSide = 64;
    area_ = area;
    const float w = std::max(area.maxX - area.minX, 1.0f), h = std::max(area.maxY - area.minY, 1.0f);
    // An area 6400 wide with a cellSize of 50 gets cells of at least 100, since 6400 / 64 is 100.
    cell_ = std::max({cellSize, w / kMaxPerSide, h / kMaxPerSide, 1.0f});
    perCell_ = 1 / cell_;
    columns_ = std::max(1, static_cast<int>(std::ceil(w / cell_)));
    rows_ = std::max(1, static_cast<int>(std::ceil(h / cell_)));
    cells_.resize(static_cast<std::size_t>(columns_ * rows_));
    // Lists kept from before the resize still hold their old boxes.
    for (auto& c : cells_) c.clear();
}

int BoxGrid::clampColumn(float x) const {
    const float f = (x - area_.minX) * perCell_;
    // NaN and far-away values land on the edges too; within, truncating is flooring.
    if (!(f > 0)) return 0;
    // Compared before the cast, because casting a float too large for int is undefined.
    return f >= static_cast<float>(columns_ - 1) ? columns_ - 1 : static_cast<int>(f);
}

int BoxGrid::clampRow(float y) const {
    const float f = (y - area_.minY) * perCell_;
    if (!(f > 0)) return 0;
    return f >= static_cast<float>(rows_ - 1) ? rows_ - 1 : static_cast<int>(f);
}

BoxGrid::Cells BoxGrid::cellsOf(const Rect& r) const {
    return {clampColumn(r.minX), clampRow(r.minY), clampColumn(r.maxX), clampRow(r.maxY)};
}

void BoxGrid::insert(std::uint32_t box, const Cells& c) {
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x) cells_[static_cast<std::size_t>(y * columns_ + x)].push_back(box);
}

// Needs the range the box was inserted with, or entries stay behind.
void BoxGrid::remove(std::uint32_t box, const Cells& c) {
    for (int y = c.y0; y <= c.y1; ++y) {
        for (int x = c.x0; x <= c.x1; ++x) {
            auto& list = cells_[static_cast<std::size_t>(y * columns_ + x)];
            auto it = std::find(list.begin(), list.end(), box);
            if (it != list.end()) {
                *it = list.back();
                // The last entry fills the gap, so order within a cell is not kept.
                list.pop_back();
            }
        }
    }
}
