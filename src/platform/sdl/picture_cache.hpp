#pragma once
#include <SDL.h>

#include <map>
#include <string>
#include <utility>

// The pictures as the renderer draws them: each sprite decoded from its file once and resized to
// the pixel size it is drawn at, so drawing is a plain copy. Kept by name and size until the
// window's scale changes (every size changes then).
class PictureCache {
public:
    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        bool opaque = false;  // no pixel lets anything through: drawn without blending
    };

    PictureCache(SDL_Renderer* renderer, std::string assetDir)
        : renderer_(renderer), assetDir_(std::move(assetDir)) {}
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // A picture by its path under the asset folder without ".png" ("sprites/board", as draw
    // lists name them) at that pixel size; null with the reason when it cannot be decoded.
    const Picture* get(const std::string& sprite, int width, int height, std::string& error);
    // Drops every picture (the scale changed).
    void clear();
    std::size_t size() const { return pictures_.size(); }

private:
    SDL_Renderer* renderer_;
    std::string assetDir_;
    std::map<std::pair<std::string, std::pair<int, int>>, Picture> pictures_;
};
