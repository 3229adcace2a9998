#include "platform/scene/display_effects.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

namespace {
constexpr double kPi = 3.14159265358979323846;

// One drawn item with the objects it comes from.
struct Piece {
    DrawItem item;
    const SceneObject* owner;
    const SceneObject* stackRoot;  // the nearest stacking object at or above the owner
    bool moving;                   // the stacking object moves
};

const SceneObject* stackRootOf(const SceneObject* o) {
    for (; o; o = o->parent())
        if (o->display.stack) return o;
    return nullptr;
}

// Objects that share a square stand exactly on its centre; a quarter unit tells points apart.
using PointKey = std::pair<long, long>;
PointKey pointKey(Vec3 p) { return {std::lround(p.x * 4), std::lround(p.y * 4)}; }

// Scales the item about the point `from` by `scale` and moves it by (dx, dy).
void place(DrawItem& item, Vec3 from, float dx, float dy, float scale) {
    const float cx = item.x + item.w / 2, cy = item.y + item.h / 2;
    const float nx = from.x + dx + (cx - from.x) * scale, ny = from.y + dy + (cy - from.y) * scale;
    item.w *= scale;
    item.h *= scale;
    item.fontSize *= scale;
    item.x = nx - item.w / 2;
    item.y = ny - item.h / 2;
}

float pulseAt(double t) {
    const double phase = std::fmod(t, DisplayEffects::kPulseSeconds) / DisplayEffects::kPulseSeconds;
    return static_cast<float>(0.25 + 0.75 * (0.5 - 0.5 * std::cos(2 * kPi * phase)));
}
}  // namespace

DisplayEffects::Slot DisplayEffects::stackSlot(int k, int n) {
    switch (n) {
        case 0:
        case 1:
            return {0, 0, 1};
        case 2:
            return {k == 0 ? -0.3f : 0.3f, 0, 0.62f};
        case 3: {
            static const float at[3][2] = {{-0.3f, -0.25f}, {0.3f, -0.25f}, {0, 0.28f}};
            return {at[k][0], at[k][1], 0.54f};
        }
        case 4:
            return {k % 2 ? 0.27f : -0.27f, k < 2 ? -0.27f : 0.27f, 0.5f};
        default: {
            // A grid as square as the count allows, filled row by row.
            const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
            const int rows = (n + cols - 1) / cols;
            const float step = 1.0f / static_cast<float>(cols);
            const float x = (static_cast<float>(k % cols) - static_cast<float>(cols - 1) / 2) * step;
            const float y = (static_cast<float>(k / cols) - static_cast<float>(rows - 1) / 2) * step;
            return {x, y, step * 1.05f};
        }
    }
}

DrawList DisplayEffects::build(const Runtime& runtime) {
    const double now = runtime.now();
    if (runtime.objectsVersion() != objectsVersion_) {
        // Another scene, or objects gone: nothing drawn before can have jumped.
        objectsVersion_ = runtime.objectsVersion();
        seen_.clear();
        arrivals_.clear();
        ghosts_.clear();
    }

    // Built afresh each frame: capacity for one item per object, so that a frame moves none twice.
    std::vector<Piece> pieces;
    pieces.reserve(runtime.objects().size());
    std::vector<const SceneObject*> roots;                       // shown stacking objects, in scene order
    std::map<PointKey, std::vector<const SceneObject*>> stacks;  // standing still, by point
    DrawList scratch;
    for (const SceneObject* o : runtime.objects()) {
        if (o->destroyed || !o->activeInHierarchy()) continue;
        const SceneObject* root = stackRootOf(o);
        const bool moving = root && runtime.tweens().moves(*root);
        if (root == o) {
            roots.push_back(o);
            if (!moving) stacks[pointKey(o->position())].push_back(o);
        }
        scratch.clear();
        appendDrawItems(*o, scratch);
        for (DrawItem& item : scratch) pieces.push_back({std::move(item), o, root, moving});
    }

    // A stacking object that stood still last time and stands still elsewhere now was put
    // there at once: it leaves from where it was drawn.
    for (const SceneObject* r : roots) {
        auto it = seen_.find(r->id());
        if (it == seen_.end() || it->second.moving || runtime.tweens().moves(*r)) continue;
        const Vec3 was = it->second.position, is = r->position();
        if (std::abs(was.x - is.x) + std::abs(was.y - is.y) < 0.5f) continue;
        for (const DrawItem& item : it->second.drawn) ghosts_.push_back({item, now});
        arrivals_[r->id()] = now;
    }

    std::map<const SceneObject*, Slot> slots;
    for (auto& [point, members] : stacks) {
        const int n = static_cast<int>(members.size());
        if (n < 2) continue;
        for (int k = 0; k < n; ++k) slots[members[static_cast<std::size_t>(k)]] = stackSlot(k, n);
    }

    bool pulsing = false;
    std::vector<Piece> kept;
    kept.reserve(pieces.size());
    for (Piece& p : pieces) {
        if (p.stackRoot) {
            auto slot = slots.find(p.stackRoot);
            if (slot != slots.end()) {
                const float w = p.stackRoot->size.w;
                place(p.item, p.stackRoot->position(), slot->second.dx * w, slot->second.dy * w,
                      slot->second.scale);
            }
        }
        if (p.owner->display.count) {
            const SceneObject* on = p.owner->parent();
            auto at = on ? stacks.find(pointKey(on->position())) : stacks.end();
            const std::size_t n = at == stacks.end() ? 0 : at->second.size();
            if (n == 0) continue;
            if (p.item.kind == DrawItem::Kind::Label) p.item.text = std::to_string(n);
        }
        if (p.owner->display.pulse && p.item.kind == DrawItem::Kind::Image) {
            p.item.alpha *= pulseAt(now);
            pulsing = true;
        }
        kept.push_back(std::move(p));
    }

    // What each stacking object itself looks like now, for seeing its next jump; its fade-in
    // is left out so that a second jump leaves from full view.
    std::unordered_map<std::uint64_t, Seen> seen;
    for (const SceneObject* r : roots) seen[r->id()] = {r->position(), runtime.tweens().moves(*r), {}};
    for (const Piece& p : kept)
        if (p.owner == p.stackRoot) seen[p.owner->id()].drawn.push_back(p.item);
    seen_ = std::move(seen);

    for (auto it = arrivals_.begin(); it != arrivals_.end();) {
        const double u = (now - it->second) / kLeaveSeconds;
        if (u >= 1 || !seen_.count(it->first)) {
            it = arrivals_.erase(it);
            continue;
        }
        for (Piece& p : kept)
            if (p.stackRoot && p.stackRoot->id() == it->first)
                p.item.alpha *= static_cast<float>(std::max(u, 0.0));
        ++it;
    }

    DrawList leaving;
    std::vector<Ghost> ghosts;
    for (Ghost& g : ghosts_) {
        const double u = (now - g.start) / kLeaveSeconds;
        if (u >= 1) continue;
        DrawItem item = g.item;
        item.alpha *= static_cast<float>(1 - std::max(u, 0.0));
        leaving.push_back(std::move(item));
        ghosts.push_back(std::move(g));
    }
    ghosts_ = std::move(ghosts);

    // Counts, leaving and moving objects are drawn right after the last stacking object, in
    // that order: above every other token, below whatever the scene draws over the tokens
    // (buttons, dialogs).
    auto above = [](const Piece& p) { return p.moving || p.owner->display.count; };
    std::size_t last = kept.size();
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i].stackRoot) last = i;
    DrawList list;
    list.reserve(kept.size() + leaving.size());
    auto putAbove = [&] {
        for (Piece& p : kept)
            if (p.owner->display.count) list.push_back(std::move(p.item));
        for (DrawItem& item : leaving) list.push_back(std::move(item));
        for (Piece& p : kept)
            if (p.moving) list.push_back(std::move(p.item));
    };
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!above(kept[i])) list.push_back(std::move(kept[i].item));
        if (i == last) putAbove();
    }
    if (last == kept.size()) putAbove();

    animating_ = pulsing || !ghosts_.empty() || !arrivals_.empty();
    return list;
}
