#pragma once
#include <algorithm>
#include <cmath>

// A position in scene units: x to the right, y downward, z for depth (kept, never drawn).
struct Vec3 {
    float x = 0, y = 0, z = 0;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
    friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    friend bool operator!=(Vec3 a, Vec3 b) { return !(a == b); }
};

inline float distance(Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

struct Size2 {
    float w = 0, h = 0;
};

// An axis-aligned rectangle in scene units, edges included.
struct Rect {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The smallest rectangle holding this one and the point.
    void include(Vec3 p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    bool meets(const Rect& o) const {
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
    bool operator==(const Rect&) const = default;
};

// Scene units are the points of a 540 x 960 portrait screen, y growing downward.
constexpr float kSceneWidth = 540, kSceneHeight = 960;
