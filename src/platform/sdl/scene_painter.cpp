#include "scene_painter.hpp"

#include <algorithm>
#include <cmath>

#include "../parts.hpp"
#include "../runtime.hpp"
#include "../scene_object.hpp"

namespace {
int px(float v) { return static_cast<int>(std::lround(v)); }
Uint8 byte(float v) { return static_cast<Uint8>(std::clamp(std::lround(v * 255.0f), 0L, 255L)); }
}  // namespace

ScenePainter::ScenePainter(SDL_Renderer* renderer, const std::string& assetDir)
    : renderer_(renderer),
      pictures_(renderer, assetDir),
      texts_(renderer, assetDir + "/fonts/DejaVuSans-Bold.ttf") {}

void ScenePainter::useScale(float scale) {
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
        if (!pictures_.get(o->image->sprite, w, h, error)) return false;
    }
    return true;
}

bool ScenePainter::paint(const Runtime& runtime, const Letterbox& box, std::string& error) {
    useScale(box.scale);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (box.width <= 0 || box.height <= 0) return true;
    // Nothing of the scene reaches into the bars.
    const SDL_Rect scene{box.x, box.y, box.width, box.height};
    SDL_RenderSetClipRect(renderer_, &scene);

    alpha_.clear();
    for (const SceneObject* o : runtime.objects()) {
        // Parents come before their children, so a parent's state is known here; a child of a
        // hidden parent finds none and is hidden too.
        if (o->destroyed || !o->activeSelf()) continue;
        float alpha = 1;
        if (const SceneObject* parent = o->parent()) {
            auto it = alpha_.find(parent);
            if (it == alpha_.end()) continue;
            alpha = it->second;
        }
        if (o->opacity) alpha *= std::clamp(o->opacity->alpha, 0.0f, 1.0f);
        alpha_[o] = alpha;
        if (alpha <= 0) continue;
        if (o->image && !o->image->sprite.empty() && !drawImage(*o, alpha, box, error)) return false;
        if (o->label && !o->label->text.empty()) drawLabel(*o, alpha, box);
    }
    texts_.sweep();
    return true;
}

bool ScenePainter::drawImage(const SceneObject& o, float alpha, const Letterbox& box,
                             std::string& error) {
    int w = px(o.size.w * box.scale), h = px(o.size.h * box.scale);
    if (w <= 0 || h <= 0) return true;
    const PictureCache::Picture* picture = pictures_.get(o.image->sprite, w, h, error);
    if (!picture) return false;
    const unsigned char* tint = o.image->tint;
    Uint8 a = byte(alpha * tint[3] / 255.0f);
    if (a == 0) return true;
    Vec3 p = o.position();
    // The picture was made at this size: the copy is pixel for pixel.
    SDL_Rect dst{px(box.pixelX(p.x - o.size.w / 2)), px(box.pixelY(p.y - o.size.h / 2)), w, h};
    SDL_SetTextureColorMod(picture->texture, tint[0], tint[1], tint[2]);
    SDL_SetTextureAlphaMod(picture->texture, a);
    SDL_SetTextureBlendMode(picture->texture,
                            picture->opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer_, picture->texture, nullptr, &dst);
    return true;
}

void ScenePainter::drawLabel(const SceneObject& o, float alpha, const Letterbox& box) {
    const Label& label = *o.label;
    Uint8 a = byte(alpha * label.color[3] / 255.0f);
    if (a == 0) return;
    int size = px(label.fontSize * box.scale);
    int wrap = px(o.size.w * box.scale);
    if (size <= 0) return;
    TextCache::Align align = label.align == Label::Align::Left    ? TextCache::Align::Left
                             : label.align == Label::Align::Right ? TextCache::Align::Right
                                                                  : TextCache::Align::Center;
    const TextCache::Text* text = texts_.get(o.id(), label.text, size, wrap, align);
    if (!text) return;
    Vec3 p = o.position();
    float left = box.pixelX(p.x - o.size.w / 2), right = box.pixelX(p.x + o.size.w / 2);
    float x = align == TextCache::Align::Left    ? left
              : align == TextCache::Align::Right ? right - static_cast<float>(text->width)
                                                 : box.pixelX(p.x) - static_cast<float>(text->width) / 2;
    float y = box.pixelY(p.y) - static_cast<float>(text->height) / 2;
    SDL_Rect dst{px(x), px(y), text->width, text->height};
    SDL_SetTextureColorMod(text->texture, label.color[0], label.color[1], label.color[2]);
    SDL_SetTextureAlphaMod(text->texture, a);
    SDL_RenderCopy(renderer_, text->texture, nullptr, &dst);
}
