#include "platform/web/canvas_drawer.hpp"

#include "platform/web/app_bridge.hpp"
#include "platform/web/js_bridge.hpp"

namespace {
int packRgb(const std::array<unsigned char, 3>& c) { return (c[0] << 16) | (c[1] << 8) | c[2]; }
}  // namespace

int CanvasDrawer::spriteId(const std::string& key) {
    auto it = ids_.find(key);
    if (it != ids_.end()) return it->second;
    int id = ludo_js_sprite(key.c_str());
    ids_.emplace(key, id);
    return id;
}

void CanvasDrawer::draw(const DrawList& list, const ScreenFit& box, double pixelRatio) {
    ludo_js_frame_begin(box.scale * pixelRatio, box.offsetX * pixelRatio, box.offsetY * pixelRatio);
    // A picture under everything that covers the whole scene is its backdrop: it goes on past
    // the scene's edges to the screen's, where a taller or wider screen has room.
    if (!list.empty() && list.front().kind == DrawItem::Kind::Image && list.front().x <= 0 &&
        list.front().y <= 0 && list.front().x + list.front().w >= ScreenFit::kSceneWidth &&
        list.front().y + list.front().h >= ScreenFit::kSceneHeight) {
        int id = spriteId(list.front().sprite);
        if (id >= 0)
            ludo_js_backdrop(id, box.scale * pixelRatio, box.offsetX * pixelRatio,
                             box.offsetY * pixelRatio);
    }
    for (const DrawItem& item : list) {
        if (item.kind == DrawItem::Kind::Image) {
            int id = spriteId(item.sprite);
            if (id >= 0)
                ludo_js_image(id, item.x, item.y, item.w, item.h, item.alpha, packRgb(item.rgb));
        } else {
            ludo_js_text(item.text.c_str(), item.x, item.y, item.w, item.h, item.fontSize,
                         packRgb(item.rgb), item.align, item.alpha);
        }
    }
    ludo_js_frame_end();
}
