#pragma once
#include <SDL.h>

#include <string>
#include <unordered_map>

#include "letterbox.hpp"
#include "picture_cache.hpp"
#include "text_cache.hpp"

class Runtime;
class SceneObject;

// Draws the shown objects of the scene, in scene order, into the letterboxed scene area: each
// image's sprite over the object's area with its tint, each label's text in its colour, and every
// opacity group's alpha multiplied into everything beneath it.
class ScenePainter {
public:
    ScenePainter(SDL_Renderer* renderer, const std::string& assetDir);

    // Opens the font; false with the reason.
    bool check(std::string& error) { return texts_.check(error); }
    // Decodes every picture the scene's objects show, hidden ones too, so that a picture that
    // cannot be decoded stops the game before anything of the scene is drawn, and no picture
    // is decoded in the middle of play.
    bool prepare(const Runtime& runtime, const Letterbox& box, std::string& error);
    // Draws a frame (without presenting it); false with the reason when a picture fails.
    bool paint(const Runtime& runtime, const Letterbox& box, std::string& error);

    PictureCache& pictures() { return pictures_; }
    TextCache& texts() { return texts_; }

private:
    void useScale(float scale);
    bool drawImage(const SceneObject& o, float alpha, const Letterbox& box, std::string& error);
    void drawLabel(const SceneObject& o, float alpha, const Letterbox& box);

    SDL_Renderer* renderer_;
    PictureCache pictures_;
    TextCache texts_;
    float scale_ = -1;
    std::unordered_map<const SceneObject*, float> alpha_;  // per shown object, this frame
};
