#pragma once
#include <SDL.h>

#include <string>

#include "platform/scene/draw_list.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/picture_cache.hpp"
#include "platform/sdl/text_cache.hpp"

class Runtime;

// Draws what the scene shows (its draw list: the shown images and labels in scene order, with
// their opacity) into the letterboxed scene area: each image's picture over its area with its
// tint, each label's text in its colour. Nothing reaches into the bars.
class ScenePainter {
public:
    ScenePainter(SDL_Renderer* renderer, const std::string& assetDir);

    // Opens the font; false with the reason.
    bool check(std::string& error) { return texts_.check(error); }
    // Decodes every picture the scene's objects show, hidden ones too, so that a picture that
    // cannot be decoded stops the game before anything of the scene is drawn, and no large
    // picture is decoded in the middle of play.
    bool prepare(const Runtime& runtime, const Letterbox& box, std::string& error);
    // Draws a frame (without presenting it); false with the reason when a picture fails.
    bool paint(const DrawList& list, const Letterbox& box, std::string& error);
    bool paint(const Runtime& runtime, const Letterbox& box, std::string& error) {
        return paint(buildDrawList(runtime), box, error);
    }

    PictureCache& pictures() { return pictures_; }
    TextCache& texts() { return texts_; }

private:
    void useScale(float scale);
    // The first item of the list that can be seen at all: the topmost opaque picture covering
    // the whole scene, or the first item.
    bool firstSeen(const DrawList& list, const Letterbox& box, std::size_t& first, std::string& error);
    bool drawImage(const DrawItem& item, const Letterbox& box, std::string& error);
    void drawLabel(const DrawItem& item, const Letterbox& box);

    SDL_Renderer* renderer_;
    PictureCache pictures_;
    TextCache texts_;
    float scale_ = -1;
};
