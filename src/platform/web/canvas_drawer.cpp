#include "platform/web/canvas_drawer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/web/js_bridge.hpp"

namespace {
int packRgb(const std::array<unsigned char, 3>& c) { return (c[0] << 16) | (c[1] << 8) | c[2]; }

// Past this share of the scene, one whole redraw costs less than redrawing the places apart.
constexpr double kWholeShare = 0.5;
// Places drawn apart at most: more, and they are drawn as the one place holding them all.
constexpr std::size_t kMostPlaces = 6;
}  // namespace

void CanvasDrawer::Rect::add(const Rect& o) {
    if (o.empty()) return;
    if (empty()) {
        *this = o;
        return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

void CanvasDrawer::setView(const ScreenFit& box, double pixelRatio, double canvasWidth, double canvasHeight) {
    scale_ = box.scale * pixelRatio;
    offsetX_ = box.offsetX * pixelRatio;
    offsetY_ = box.offsetY * pixelRatio;
    canvas_ = {0, 0, canvasWidth, canvasHeight};
    scene_ = pixelsOf(0, 0, ScreenFit::kSceneWidth, ScreenFit::kSceneHeight);
    decoded_.clear();
}

int CanvasDrawer::spriteId(const std::string& key) {
    auto it = ids_.find(key);
    if (it != ids_.end()) return it->second;
    int id = ludo_js_sprite(key.c_str());
    ids_.emplace(key, id);
    return id;
}

bool CanvasDrawer::pictureReady(int id, const Rect& place) {
    const auto w = static_cast<std::uint64_t>(place.x1 - place.x0),
               h = static_cast<std::uint64_t>(place.y1 - place.y0);
    const std::uint64_t key = (static_cast<std::uint64_t>(id) << 40) | (w << 20) | h;
    if (decoded_.count(key)) return true;
    if (!ludo_js_picture(id, place.x1 - place.x0, place.y1 - place.y0)) return false;
    decoded_.insert(key);
    return true;
}

// Whole device pixels, so that a copy made at this size is drawn one to one. The size does not
// hang on the place, so a sliding pawn keeps one copy.
CanvasDrawer::Rect CanvasDrawer::pixelsOf(float x, float y, float w, float h) const {
    Rect r;
    r.x0 = std::round(offsetX_ + x * scale_);
    r.y0 = std::round(offsetY_ + y * scale_);
    r.x1 = r.x0 + std::max(1.0, std::round(w * scale_));
    r.y1 = r.y0 + std::max(1.0, std::round(h * scale_));
    return r;
}

CanvasDrawer::Rect CanvasDrawer::placeOf(const DrawItem& item) const {
    if (item.kind == DrawItem::Kind::Image) return pixelsOf(item.x, item.y, item.w, item.h);
    const float reach = item.fontSize;
    Rect r = pixelsOf(item.x - reach, item.y - reach, item.w + 2 * reach, item.h + 2 * reach);
    return r;
}

std::vector<CanvasDrawer::Rect> CanvasDrawer::changes(const DrawList& list, const DrawList& shown) const {
    std::vector<Rect> places;
    auto note = [&](const DrawItem& item) {
        Rect r = placeOf(item);
        if (r.empty()) return;
        // Joined with every place it meets, so that the places stay apart.
        for (auto it = places.begin(); it != places.end();) {
            if (it->meets(r)) {
                r.add(*it);
                it = places.erase(it);
            } else {
                ++it;
            }
        }
        places.push_back(r);
    };
    if (list.size() == shown.size()) {
        // The same objects in the same order (the usual frame): the items that differ, where
        // they were and where they are.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == shown[i]) continue;
            note(list[i]);
            note(shown[i]);
        }
    } else {
        // Items came or went: those without their equal on the other side.
        std::vector<bool> matched(shown.size(), false);
        for (const DrawItem& item : list) {
            bool found = false;
            for (std::size_t j = 0; j < shown.size() && !found; ++j)
                if (!matched[j] && shown[j] == item) matched[j] = found = true;
            if (!found) note(item);
        }
        for (std::size_t j = 0; j < shown.size(); ++j)
            if (!matched[j]) note(shown[j]);
    }
    if (places.size() > kMostPlaces) {
        Rect all;
        for (const Rect& r : places) all.add(r);
        places = {all};
    }
    return places;
}

bool CanvasDrawer::picturesReady(const DrawList& list, const std::vector<Rect>& regions) {
    bool ready = true;
    for (const DrawItem& item : list) {
        if (item.kind != DrawItem::Kind::Image) continue;
        const Rect r = placeOf(item);
        if (r.empty() ||
            !std::any_of(regions.begin(), regions.end(), [&](const Rect& g) { return g.meets(r); }))
            continue;
        const int id = spriteId(item.sprite);
        // Asked for every one, so that they are fetched and decoded together.
        if (id >= 0 && !pictureReady(id, r)) ready = false;
    }
    return ready;
}

void CanvasDrawer::drawRegion(const DrawList& list, const Rect& region, int backdrop) {
    const double x = region.x0, y = region.y0, w = region.x1 - region.x0, h = region.y1 - region.y0;
    const double sx = scene_.x0, sy = scene_.y0, sw = scene_.x1 - scene_.x0, sh = scene_.y1 - scene_.y0;
    if (region.within(scene_)) {
        ludo_js_region_begin(x, y, w, h);
    } else {
        ludo_js_region_past_edges(x, y, w, h);
        // The backdrop runs on past the scene's edges, and so does each picture laid over the
        // whole scene with the backdrop's own picture: the board dimmed under a panel is its
        // backdrop tinted, and a screen taller than the scene is dimmed to its edges with it.
        if (backdrop >= 0) {
            const DrawItem& under = list.front();
            for (const DrawItem& item : list)
                if (item.kind == DrawItem::Kind::Image && item.x == under.x && item.y == under.y &&
                    item.w == under.w && item.h == under.h && item.sprite == under.sprite)
                    ludo_js_past_edges(backdrop, item.alpha, packRgb(item.rgb), &item != &under, sx, sy, sw,
                                       sh);
        }
        ludo_js_region_scene(sx, sy, sw, sh);
    }
    for (const DrawItem& item : list) {
        const Rect r = placeOf(item);
        if (!r.meets(region)) continue;
        if (item.kind == DrawItem::Kind::Image) {
            const int id = spriteId(item.sprite);
            if (id >= 0)
                ludo_js_image(id, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, item.alpha, packRgb(item.rgb));
        } else {
            ludo_js_text(item.text.c_str(), item.x, item.y, item.w, item.h, item.fontSize, packRgb(item.rgb),
                         item.align, item.alpha, scale_, offsetX_, offsetY_);
        }
    }
    ludo_js_region_end();
}

bool CanvasDrawer::draw(const DrawList& list, const DrawList& shown, bool whole) {
    std::vector<Rect> regions;
    if (!whole) {
        regions = changes(list, shown);
        if (regions.empty()) return true;
        double area = 0;
        for (Rect& r : regions) {
            // A pixel more all round: a copy's edge pixels blend with what lies beside them.
            r = {std::max(scene_.x0, r.x0 - 1), std::max(scene_.y0, r.y0 - 1), std::min(scene_.x1, r.x1 + 1),
                 std::min(scene_.y1, r.y1 + 1)};
            area += r.area();
        }
        if (area > kWholeShare * scene_.area()) whole = true;
    }
    if (whole) regions = {canvas_};
    if (!picturesReady(list, regions)) return false;
    // A whole redraw also paints what lies past the scene's edges: the backdrop running on, or
    // the bars. A partial one stays inside the scene, so that it leaves those as they are.
    const int backdrop = whole ? backdropOf(list) : -1;
    for (const Rect& r : regions)
        if (!r.empty()) drawRegion(list, r, backdrop);
    ludo_js_frame_end();
    return true;
}

// A picture under everything that covers the whole scene is its backdrop: it goes on past the
// scene's edges to the screen's, where a taller or wider screen has room. Its id, or -1.
int CanvasDrawer::backdropOf(const DrawList& list) {
    if (list.empty()) return -1;
    const DrawItem& first = list.front();
    if (first.kind != DrawItem::Kind::Image || first.x > 0 || first.y > 0 ||
        first.x + first.w < ScreenFit::kSceneWidth || first.y + first.h < ScreenFit::kSceneHeight)
        return -1;
    const Rect r = placeOf(first);
    const int id = spriteId(first.sprite);
    return id >= 0 && pictureReady(id, r) ? id : -1;
}

void CanvasDrawer::sceneLoaded(const Runtime& runtime, const DrawList& list) {
    decoded_.clear();
    ludo_js_scene_begin();
    for (const DrawItem& item : list) {
        if (item.kind != DrawItem::Kind::Image) continue;
        const int id = spriteId(item.sprite);
        const Rect r = placeOf(item);
        if (id >= 0 && !r.empty()) pictureReady(id, r);
    }
    ludo_js_scene_end();
    // Each file once, however many objects show it (a board has a dozen pawns of one colour).
    std::unordered_set<int> asked;
    for (const SceneObject* o : runtime.objects()) {
        if (o->destroyed || !o->image || o->image->sprite.empty()) continue;
        const int id = spriteId(o->image->sprite.folder + "/" + o->image->sprite.name);
        if (id >= 0 && asked.insert(id).second) ludo_js_picture_file(id);
    }
}
