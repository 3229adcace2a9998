/*
 * Turns scene objects into the flat list of images and labels that a backend draws. The
 * whole-scene call walks the runtime's objects in scene order and lets the per-object call append
 * zero, one or two items, so the order of the list is the order of drawing. Nothing is kept
 * between calls.
 */
#include "platform/scene/draw_list.hpp"

#include <algorithm>

#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

namespace {
// Walks from the object up to its root and multiplies the clamped group opacities: 0.5 under a
// parent of 0.5 gives 0.25. An object without a group leaves the product as it is.
float opacityOf(const SceneObject& object) {
    float alpha = 1;
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o->opacity) alpha *= std::clamp(o->opacity->alpha, 0.0f, 1.0f);
    return alpha;
}

// The position is the centre of the area, so half the size comes off: centre 10 and width 4 give x
// = 8.
void placeArea(DrawItem& item, const SceneObject& object) {
    Vec3 p = object.position();
    item.w = object.size.w;
    item.h = object.size.h;
    item.x = p.x - item.w / 2;
    item.y = p.y - item.h / 2;
}
}  // namespace

void appendDrawItems(const SceneObject& object, DrawList& list) {
    const SceneObject* o = &object;
    if (o->destroyed || !o->activeInHierarchy() || (!o->image && !o->label)) return;
    const float alpha = opacityOf(*o);
    if (alpha <= 0) return;
    if (o->image && !o->image->sprite.empty() && o->image->tint[3] > 0) {
        DrawItem item;
        item.kind = DrawItem::Kind::Image;
        placeArea(item, *o);
        item.alpha = alpha * static_cast<float>(o->image->tint[3]) / 255.0f;
        item.sprite = o->image->sprite.folder + "/" + o->image->sprite.name;
        item.rgb = {o->image->tint[0], o->image->tint[1], o->image->tint[2]};
        list.push_back(std::move(item));
    }
    // Added after the image, so the text lies on top of it.
    if (o->label && !o->label->text.empty() && o->label->color[3] > 0) {
        DrawItem item;
        item.kind = DrawItem::Kind::Label;
        placeArea(item, *o);
        item.alpha = alpha * static_cast<float>(o->label->color[3]) / 255.0f;
        item.text = o->label->text;
        item.rgb = {o->label->color[0], o->label->color[1], o->label->color[2]};
        item.fontSize = o->label->fontSize;
        item.align = o->label->align == Label::Align::Left    ? 0
                     : o->label->align == Label::Align::Right ? 2
                                                              : 1;
        list.push_back(std::move(item));
    }
}

DrawList buildDrawList(const Runtime& runtime) {
    DrawList list;
    for (const SceneObject* o : runtime.objects()) appendDrawItems(*o, list);
    return list;
}
