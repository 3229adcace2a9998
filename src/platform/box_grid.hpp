#pragma once
#include <cstdint>
#include <vector>

// An axis-aligned rectangle in scene units, edges included.
struct Rect {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The smallest rectangle holding both.
    Rect united(const Rect& o) const {
        return {o.minX < minX ? o.minX : minX, o.minY < minY ? o.minY : minY, o.maxX > maxX ? o.maxX : maxX,
                o.maxY > maxY ? o.maxY : maxY};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A uniform grid of square cells over an area, each cell listing the boxes whose rectangle
// reaches into it, so that the boxes near one box are found without looking at every box.
// Rectangles reaching outside the area are clamped into its edge cells: they are still found,
// only less sharply.
class BoxGrid {
public:
    struct Cells {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        friend bool operator==(const Cells&, const Cells&) = default;
    };

    // Empties the grid and lays cells of about `cellSize` units over `area`.
    void reset(const Rect& area, float cellSize);
    Cells cellsOf(const Rect& r) const;
    void insert(std::uint32_t box, const Cells& cells);
    void remove(std::uint32_t box, const Cells& cells);
    // Calls visit(box) for every box listed in the cells; a box in several of them comes
    // several times.
    template <class Visit>
    void forEachIn(const Cells& c, Visit&& visit) const {
        for (int y = c.y0; y <= c.y1; ++y)
            for (int x = c.x0; x <= c.x1; ++x)
                for (std::uint32_t box : cells_[static_cast<std::size_t>(y * columns_ + x)]) visit(box);
    }

private:
    int clampColumn(float x) const;
    int clampRow(float y) const;

    Rect area_;
    float cell_ = 1, perCell_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<std::vector<std::uint32_t>> cells_;
};
