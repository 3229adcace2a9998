#include "contacts.hpp"

#include <algorithm>
#include <cmath>

#include "parts.hpp"
#include "scene_object.hpp"

bool Contacts::overlaps(Vec3 a, Size2 ha, Vec3 b, Size2 hb) {
    return std::abs(a.x - b.x) < ha.w + hb.w && std::abs(a.y - b.y) < ha.h + hb.h;
}

// Whether the moving box, travelling in a straight line from `from` to `to` (relative to the
// other box), overlaps it at some moment: a segment against the other box grown by the moving
// box's half size, with open edges.
bool Contacts::sweepHits(const Box& m, const Box& o) {
    Vec3 start = m.from - o.from, end = m.to - o.to;
    float hw = m.half.w + o.half.w, hh = m.half.h + o.half.h;
    float t0 = 0, t1 = 1;
    const float s[2] = {start.x, start.y}, d[2] = {end.x - start.x, end.y - start.y};
    const float h[2] = {hw, hh};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0) {
            if (!(std::abs(s[axis]) < h[axis])) return false;
            continue;
        }
        float a = (-h[axis] - s[axis]) / d[axis], b = (h[axis] - s[axis]) / d[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (!(t0 < t1)) return false;
    }
    return true;
}

void Contacts::update(const std::vector<SceneObject*>& objects) {
    std::vector<Box> boxes;
    for (SceneObject* o : objects) {
        if (!o->trigger || o->destroyed || !o->activeInHierarchy()) continue;
        Vec3 now = o->position();
        auto it = last_.find(o->id());
        bool seen = it != last_.end();
        Vec3 before = o->sweptThisFrame ? o->sweepFrom : now;
        bool moved = !seen || it->second != now || o->sweptThisFrame;
        Size2 half{o->trigger->size.w / 2, o->trigger->size.h / 2};
        boxes.push_back(Box{o, before, now, half, moved});
        last_[o->id()] = now;
        o->sweptThisFrame = false;
    }
    // A hidden or removed box stops touching: shown again, it begins anew.
    if (!touching_.empty()) {
        std::set<std::uint64_t> present;
        for (const Box& b : boxes) present.insert(b.object->id());
        for (auto it = touching_.begin(); it != touching_.end();)
            it = present.count(it->first) && present.count(it->second) ? std::next(it)
                                                                       : touching_.erase(it);
    }
    std::vector<std::pair<SceneObject*, SceneObject*>> began;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& a = boxes[i];
        for (std::size_t j = 0; j < boxes.size(); ++j) {
            const Box& b = boxes[j];
            // Each pair is looked at once: by its moved box, or by the lower index when both moved.
            if (i == j || !a.moved || (b.moved && j < i)) continue;
            const std::uint64_t ia = a.object->id(), ib = b.object->id();
            const std::pair<std::uint64_t, std::uint64_t> key{std::min(ia, ib), std::max(ia, ib)};
            bool touchingNow = overlaps(a.to, a.half, b.to, b.half);
            bool wasTouching = touching_.count(key) > 0;
            bool hit = touchingNow || (a.from != a.to && sweepHits(a, b));
            if (hit && !wasTouching) began.emplace_back(a.object, b.object);
            if (touchingNow)
                touching_.insert(key);
            else
                touching_.erase(key);
        }
    }
    for (auto [a, b] : began) {
        for (auto& c : a->components())
            if (!a->destroyed && !b->destroyed) c->OnTriggerEnter2D(*b);
        for (auto& c : b->components())
            if (!a->destroyed && !b->destroyed) c->OnTriggerEnter2D(*a);
    }
}

void Contacts::forget(std::uint64_t objectId) {
    last_.erase(objectId);
    for (auto it = touching_.begin(); it != touching_.end();)
        it = (it->first == objectId || it->second == objectId) ? touching_.erase(it) : std::next(it);
}
