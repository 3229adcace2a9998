/*
 * Paints a draw list into the letterboxed scene, taking pictures and texts from two caches that
 * hold them at the current scale. prepare() walks the scene's objects and fills the picture cache
 * ahead of time; paint() clears the output, finds the lowest item worth drawing, draws upward from
 * there and then sweeps unused texts. Both begin with useScale(), which empties the caches when
 * the scale differs, so nothing made for another size is drawn. A picture that fails ends the call
 * with its reason, while a text that fails is just left out.
 */
#include "platform/sdl/scene_painter.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

namespace {
// Sizes have to be rounded the same way wherever a picture is asked for, because the result is
// part of its cache key; a different rounding would decode it a second time.
int px(float v) { return static_cast<int>(std::lround(v)); }
// 0.5 gives 127.5 and so 128. An opacity slightly under 1, such as 0.999, still rounds to 255 and
// counts as fully opaque.
Uint8 byte(float v) { return static_cast<Uint8>(std::clamp(std::lround(v * 255.0f), 0L, 255L)); }
}  // namespace

ScenePainter::ScenePainter(SDL_Renderer* renderer, const std::string& assetDir)
    : renderer_(renderer),
      pictures_(renderer, assetDir),
      texts_(renderer, assetDir + "/fonts/DejaVuSans-Bold.ttf") {}

void ScenePainter::useScale(float scale) {
    // scale_ starts at -1, so the first real scale is always taken as a change.
    if (scale == scale_) return;
    // Every picture and text was made for the old pixel size.
    pictures_.clear();
    texts_.clear();
    scale_ = scale;
}

bool ScenePainter::prepare(const Runtime& runtime, const Letterbox& box, std::string& error) {
    useScale(box.scale);
    for (const SceneObject* o : runtime.objects()) {
        if (o->destroyed || !o->image || o->image->sprite.empty()) continue;
        int w = px(o->size.w * box.scale), h = px(o->size.h * box.scale);
        if (w <= 0 || h <= 0) continue;
        const Sprite& s = o->image->sprite;
        if (!pictures_.get(s.folder + "/" + s.name, w, h, error)) return false;
    }
    return true;
}

bool ScenePainter::paint(const DrawList& list, const Letterbox& box, std::string& error) {
    useScale(box.scale);
    // The whole output is cleared to black, bars included, before the clip rectangle confines
    // drawing to the scene.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (box.width <= 0 || box.height <= 0) return true;
    const SDL_Rect scene{box.x, box.y, box.width, box.height};
    SDL_RenderSetClipRect(renderer_, &scene);
    std::size_t first = 0;
    if (!firstSeen(list, box, first, error)) return false;
    for (std::size_t i = first; i < list.size(); ++i) {
        const DrawItem& item = list[i];
        if (item.kind == DrawItem::Kind::Image) {
            if (!drawImage(item, box, error)) return false;
        } else {
            drawLabel(item, box);
        }
    }
    // Comes after the last label, once each text in use has been asked for again. Texts of labels
    // hidden below the first seen item were not asked for in this frame, so they are dropped too.
    texts_.sweep();
    return true;
}

bool ScenePainter::firstSeen(const DrawList& list, const Letterbox& box, std::size_t& first,
                             std::string& error) {
    // What lies under an opaque picture over the whole scene is never seen (the menu under the
    // studio's splash, the board under a full-screen advertisement): it is neither decoded nor
    // drawn. Only such pictures are looked at here, the topmost first.
    for (std::size_t i = list.size(); i-- > 0;) {
        const DrawItem& item = list[i];
        // The item has to reach all four edges of the scene: one starting at x = -10 must be at
        // least 10 wider than the scene to cover it.
        if (item.kind != DrawItem::Kind::Image || byte(item.alpha) != 255 || item.x > 0 || item.y > 0 ||
            item.x + item.w < Letterbox::kSceneWidth || item.y + item.h < Letterbox::kSceneHeight)
            continue;
        int w = px(item.w * box.scale), h = px(item.h * box.scale);
        if (w <= 0 || h <= 0) continue;
        const PictureCache::Picture* picture = pictures_.get(item.sprite, w, h, error);
        if (!picture) return false;
        // A covering picture with any transparency lets what is below show through, so the search
        // goes on downward.
        if (picture->opaque) {
            first = i;
            return true;
        }
    }
    // Nothing hides the rest, so drawing starts at the bottom of the list.
    first = 0;
    return true;
}

bool ScenePainter::drawImage(const DrawItem& item, const Letterbox& box, std::string& error) {
    int w = px(item.w * box.scale), h = px(item.h * box.scale);
    if (w <= 0 || h <= 0) return true;
    const PictureCache::Picture* picture = pictures_.get(item.sprite, w, h, error);
    if (!picture) return false;
    Uint8 a = byte(item.alpha);
    // Tested only after the picture was fetched, so a broken picture is reported even while fully
    // transparent.
    if (a == 0) return true;
    // The picture was made at this size: the copy is pixel for pixel.
    SDL_Rect dst{px(box.pixelX(item.x)), px(box.pixelY(item.y)), w, h};
    // Tint, opacity and blend mode are stored on the texture, which items with the same sprite and
    // size share. They are set before each copy, or one item's look would carry over to the next.
    SDL_SetTextureColorMod(picture->texture, item.rgb[0], item.rgb[1], item.rgb[2]);
    SDL_SetTextureAlphaMod(picture->texture, a);
    SDL_SetTextureBlendMode(picture->texture,
                            picture->opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer_, picture->texture, nullptr, &dst);
    return true;
}

void ScenePainter::drawLabel(const DrawItem& item, const Letterbox& box) {
    Uint8 a = byte(item.alpha);
    int size = px(item.fontSize * box.scale);
    if (a == 0 || size <= 0) return;
    int wrap = px(item.w * box.scale);
    // 0 is left and 2 is right; any other value centres.
    TextCache::Align align = item.align == 0   ? TextCache::Align::Left
                             : item.align == 2 ? TextCache::Align::Right
                                               : TextCache::Align::Center;
    const TextCache::Text* text = texts_.get(item.text, size, wrap, align);
    if (!text) return;
    float left = box.pixelX(item.x), right = box.pixelX(item.x + item.w);
    // Placed by the width the text really came out at. Between 100 and 300, a text 80 wide starts
    // at 100, 220 or, centred, (100 + 300 - 80) / 2 = 160.
    float x = align == TextCache::Align::Left    ? left
              : align == TextCache::Align::Right ? right - static_cast<float>(text->width)
                                                 : (left + right - static_cast<float>(text->width)) / 2;
    float y = box.pixelY(item.y + item.h / 2) - static_cast<float>(text->height) / 2;
    SDL_Rect dst{px(x), px(y), text->width, text->height};
    SDL_SetTextureColorMod(text->texture, item.rgb[0], item.rgb[1], item.rgb[2]);
    SDL_SetTextureAlphaMod(text->texture, a);
    SDL_RenderCopy(renderer_, text->texture, nullptr, &dst);
}
