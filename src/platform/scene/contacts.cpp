#include "platform/scene/contacts.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace {
// A box a pass looks at: shown, and not on its way out.
bool isShownBox(const SceneObject& o) { return o.trigger && !o.destroyed && o.activeInHierarchy(); }

// Whether some component of the object may listen to contacts at all.
bool mayHear(const SceneObject& o) {
    for (const auto& c : o.components())
        if (c->hasTriggerEnter) return true;
    return false;
}

// Whether some component of `listener` listens to contacts with `other`.
bool listens(const SceneObject& listener, const SceneObject& other) {
    for (const auto& c : listener.components())
        if (c->hasTriggerEnter && c->listensTo(other)) return true;
    return false;
}
// Whether the object is `root` or hangs below it.
bool isUnder(const SceneObject& o, const SceneObject& root) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}
}  // namespace

bool Contacts::overlaps(Vec3 a, Size2 ha, Vec3 b, Size2 hb) {
    return std::abs(a.x - b.x) < ha.w + hb.w && std::abs(a.y - b.y) < ha.h + hb.h;
}

// Whether the moving box, travelling in a straight line from `from` to `to` (relative to the
// other box), overlaps it at some moment: a segment against the other box grown by the moving
// box's half size, with open edges.
bool Contacts::sweepHits(Vec3 from, Vec3 to, Size2 half, Vec3 otherFrom, Vec3 otherTo, Size2 otherHalf) {
    Vec3 start = from - otherFrom, end = to - otherTo;
    float hw = half.w + otherHalf.w, hh = half.h + otherHalf.h;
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

// Everywhere the box has been since the last pass: where it stood then, where this frame's move
// started and where it ended. Two boxes that touched then, touch now or met on the way have
// reaches that meet.
// The rectangle is a little larger than the boxes, so that rounding never hides a pair from the
// exact tests.
Rect Contacts::reach(const Box& box, Vec3 last) {
    constexpr float kMargin = 0.01f;
    const float minX = std::min({last.x, box.from.x, box.to.x}),
                maxX = std::max({last.x, box.from.x, box.to.x});
    const float minY = std::min({last.y, box.from.y, box.to.y}),
                maxY = std::max({last.y, box.from.y, box.to.y});
    return {minX - box.half.w - kMargin, minY - box.half.h - kMargin, maxX + box.half.w + kMargin,
            maxY + box.half.h + kMargin};
}

bool Contacts::touches(const Track& t, std::uint64_t id) {
    return std::find(t.touching.begin(), t.touching.end(), id) != t.touching.end();
}

void Contacts::setTouching(Box& a, Box& b, bool now) {
    const std::uint64_t ia = a.object->id(), ib = b.object->id();
    if (now) {
        a.track->touching.push_back(ib);
        b.track->touching.push_back(ia);
        return;
    }
    auto drop = [](std::vector<std::uint64_t>& list, std::uint64_t id) {
        list.erase(std::find(list.begin(), list.end(), id));
    };
    drop(a.track->touching, ib);
    drop(b.track->touching, ia);
}

void Contacts::noteMoved(SceneObject& object) {
    if (object.trigger && !object.contactsMoved) {
        object.contactsMoved = true;
        movedObjects_.push_back(&object);
    }
    // What hangs below it moved with it.
    for (SceneObject* child : object.children()) noteMoved(*child);
}

void Contacts::dropMoved(const SceneObject& object) {
    if (!object.contactsMoved) return;
    movedObjects_.erase(std::find(movedObjects_.begin(), movedObjects_.end(), &object));
}

void Contacts::rescan(const std::vector<SceneObject*>& objects) {
    rescan_ = false;
    for (SceneObject* o : movedObjects_) o->contactsMoved = false;
    movedObjects_.clear();
    shown_.clear();
    for (SceneObject* o : objects)
        if (isShownBox(*o)) shown_.push_back(o);
    // Most often something without a box was shown or hidden: the same boxes, looked over again.
    bool same = !listenersChanged_ && shown_.size() == shownIds_.size();
    for (std::size_t i = 0; same && i < shown_.size(); ++i) same = shownIds_[i] == shown_[i]->id();
    if (same) {
        moved_.clear();
        for (std::uint32_t i = 0; i < boxes_.size(); ++i) settle(i);
        return;
    }
    rebuild();
}

void Contacts::findPartners(std::vector<std::vector<std::uint32_t>>& partners) const {
    partners.assign(shown_.size(), {});
    for (std::uint32_t i = 0; i < shown_.size(); ++i) {
        const SceneObject& listener = *shown_[i];
        if (!mayHear(listener)) continue;
        for (std::uint32_t j = 0; j < shown_.size(); ++j) {
            if (j == i || !listens(listener, *shown_[j])) continue;
            partners[i].push_back(j);
            partners[j].push_back(i);
        }
    }
    for (auto& list : partners) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
}

void Contacts::rebuild() {
    ++passOfBoxes_;
    listenersChanged_ = false;
    shownIds_.clear();
    for (SceneObject* o : shown_) shownIds_.push_back(o->id());
    std::vector<std::vector<std::uint32_t>> partners;
    findPartners(partners);
    // A box nobody listens to, and that listens to nobody, is left out altogether.
    std::vector<std::uint32_t> boxOfShown(shown_.size(), 0);
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < shown_.size(); ++i)
        if (!partners[i].empty()) boxOfShown[i] = kept++;
    boxes_.clear();
    moved_.clear();
    for (std::uint32_t k = 0; k < shown_.size(); ++k) {
        if (partners[k].empty()) continue;
        SceneObject* o = shown_[k];
        Track& t = tracks_[o->id()];
        const Vec3 now = o->position();
        const Vec3 before = o->sweptThisFrame ? o->sweepFrom : now;
        const bool moved = !t.seen || t.last != now || o->sweptThisFrame;
        o->sweptThisFrame = false;
        t.present = passOfBoxes_;
        t.index = static_cast<std::uint32_t>(boxes_.size());
        if (moved) moved_.push_back(t.index);
        boxes_.push_back(Box{o, o->id(), &t, before, now, halfOf(*o), moved, {}, std::move(partners[k])});
        for (std::uint32_t& p : boxes_.back().partners) p = boxOfShown[p];
    }
    // A hidden or removed box stops touching: shown again, it begins anew.
    for (auto& [id, t] : tracks_) {
        if (t.present == passOfBoxes_ || t.touching.empty()) continue;
        for (std::uint64_t other : t.touching) {
            auto partner = tracks_.find(other);
            if (partner == tracks_.end()) continue;
            auto& list = partner->second.touching;
            list.erase(std::remove(list.begin(), list.end(), id), list.end());
        }
        t.touching.clear();
    }
    for (Box& b : boxes_) {
        b.reach = reach(b, b.track->seen ? b.track->last : b.to);
        b.track->last = b.to;
        b.track->seen = true;
    }
}

Size2 Contacts::halfOf(const SceneObject& o) { return {o.trigger->size.w / 2, o.trigger->size.h / 2}; }

void Contacts::settle(std::uint32_t index) {
    Box& b = boxes_[index];
    SceneObject& o = *b.object;
    const Vec3 now = o.position();
    const bool swept = o.sweptThisFrame;
    o.sweptThisFrame = false;
    Track& t = *b.track;
    if (!swept && now == t.last) return;
    b.from = swept ? o.sweepFrom : now;
    b.to = now;
    b.half = halfOf(o);
    b.moved = true;
    b.reach = reach(b, t.last);
    t.last = now;
    moved_.push_back(index);
}

void Contacts::takeMoves() {
    moved_.clear();
    for (SceneObject* o : movedObjects_) {
        o->contactsMoved = false;
        auto it = tracks_.find(o->id());
        // A hidden box is compared with where it was when it is shown again.
        if (it == tracks_.end() || it->second.present != passOfBoxes_) continue;
        settle(it->second.index);
    }
    movedObjects_.clear();
    std::sort(moved_.begin(), moved_.end());
}

void Contacts::testPairs(std::vector<std::pair<SceneObject*, SceneObject*>>& began) {
    for (std::uint32_t i : moved_) {
        Box& a = boxes_[i];
        // Each pair is looked at once: by its moved box, or by the earlier one when both moved.
        for (std::uint32_t j : a.partners) {
            if ((boxes_[j].moved && j < i) || !a.reach.meets(boxes_[j].reach)) continue;
            Box& b = boxes_[j];
            const bool touchingNow = overlaps(a.to, a.half, b.to, b.half);
            const bool wasTouching = touches(*a.track, b.object->id());
            // Only a pair that did not touch can begin to; the sweep is looked at only then.
            if (!wasTouching &&
                (touchingNow || (a.from != a.to && sweepHits(a.from, a.to, a.half, b.from, b.to, b.half))))
                began.emplace_back(a.object, b.object);
            if (touchingNow != wasTouching) setTouching(a, b, touchingNow);
        }
    }
}

std::size_t Contacts::update(const std::vector<SceneObject*>& objects) {
    // Most frames no box moves, and none is shown or hidden: nothing to look at.
    if (!rescan_ && movedObjects_.empty()) return 0;
    if (rescan_)
        rescan(objects);
    else
        takeMoves();
    if (moved_.empty()) return 0;
    std::vector<std::pair<SceneObject*, SceneObject*>> began;
    testPairs(began);
    // Until they move again, the boxes stand where this frame left them.
    for (std::uint32_t i : moved_) {
        boxes_[i].from = boxes_[i].to;
        boxes_[i].moved = false;
    }
    for (auto [a, b] : began) {
        tell(*a, *b);
        tell(*b, *a);
    }
    return began.size();
}

void Contacts::tell(SceneObject& self, SceneObject& other) {
    // By index: a callback may add components.
    for (std::size_t i = 0; i < self.components().size(); ++i) {
        if (self.destroyed || other.destroyed) return;
        Component& c = *self.components()[i];
        if (c.hasTriggerEnter && c.listensTo(other)) c.OnTriggerEnter2D(other);
    }
}

void Contacts::forget(std::uint64_t objectId) {
    rescan_ = true;
    auto it = tracks_.find(objectId);
    if (it == tracks_.end()) return;
    for (std::uint64_t other : it->second.touching) {
        auto partner = tracks_.find(other);
        if (partner == tracks_.end()) continue;
        auto& list = partner->second.touching;
        list.erase(std::remove(list.begin(), list.end(), objectId), list.end());
    }
    tracks_.erase(it);
}

std::size_t Contacts::touchingPairs() const {
    std::size_t n = 0;
    for (const auto& [id, t] : tracks_) n += t.touching.size();
    return n / 2;
}

bool Contacts::sameBoxesShown(const std::vector<SceneObject*>& objects) const {
    if (!rescan_) return true;
    if (listenersChanged_) return false;
    std::size_t n = 0;
    for (const SceneObject* o : objects) {
        if (!isShownBox(*o)) continue;
        if (n == shownIds_.size() || shownIds_[n] != o->id()) return false;
        ++n;
    }
    return n == shownIds_.size();
}

bool Contacts::settledAfterChanges(const std::vector<SceneObject*>& objects) const {
    if (sameBoxesShown(objects)) return true;
    // Boxes were shown, hidden, made or given listeners: the next pass finds the listened pairs that
    // touch where they stand and did not before.
    std::vector<const SceneObject*> shown;
    for (const SceneObject* o : objects)
        if (isShownBox(*o)) {
            if (o->sweptThisFrame) return false;
            shown.push_back(o);
        }
    for (const SceneObject* a : shown) {
        if (!mayHear(*a)) continue;
        for (const SceneObject* b : shown) {
            if (b == a || !overlaps(a->position(), halfOf(*a), b->position(), halfOf(*b))) continue;
            if (!listens(*a, *b) && !listens(*b, *a)) continue;
            auto t = tracks_.find(a->id());
            if (t == tracks_.end() || !touches(t->second, b->id())) return false;
        }
    }
    return true;
}

bool Contacts::keepoutsFor(const SceneObject& mover, const std::vector<SceneObject*>& objects,
                           std::vector<Rect>& areas) const {
    areas.clear();
    if (!sameBoxesShown(objects)) return false;
    for (const SceneObject* o : movedObjects_)
        if (!isUnder(*o, mover)) return false;
    const Vec3 origin = mover.position();
    for (const Box& b : boxes_) {
        if (!isUnder(*b.object, mover)) continue;
        const Vec3 offset = b.object->position() - origin;
        const Size2 hb = halfOf(*b.object);
        for (std::uint32_t j : b.partners) {
            const SceneObject& other = *boxes_[j].object;
            // Carried along too: the two keep their places to each other.
            if (isUnder(other, mover)) continue;
            const Vec3 c = other.position() - offset;
            const Size2 ho = halfOf(other);
            areas.push_back({c.x - hb.w - ho.w, c.y - hb.h - ho.h, c.x + hb.w + ho.w, c.y + hb.h + ho.h});
        }
    }
    return true;
}
