#include "picture_cache.hpp"

#include <SDL_image.h>

#include "resample.hpp"

PictureCache::~PictureCache() { clear(); }

void PictureCache::clear() {
    for (auto& [key, picture] : pictures_) SDL_DestroyTexture(picture.texture);
    pictures_.clear();
}

const PictureCache::Picture* PictureCache::get(const std::string& sprite, int width, int height,
                                               std::string& error) {
    auto key = std::make_pair(sprite, std::make_pair(width, height));
    if (auto it = pictures_.find(key); it != pictures_.end()) return &it->second;
    const std::string file = assetDir_ + "/" + sprite + ".png";

    SDL_Surface* decoded = IMG_Load(file.c_str());
    if (!decoded) {
        error = file + ": cannot be decoded (" + IMG_GetError() + ")";
        return nullptr;
    }
    SDL_Surface* rgba = decoded->format->format == SDL_PIXELFORMAT_RGBA32
                            ? decoded
                            : SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba != decoded) SDL_FreeSurface(decoded);
    if (!rgba) {
        error = file + ": cannot be converted (" + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_Surface* sized = rgba;
    if (rgba->w != width || rgba->h != height) {
        sized = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!sized) {
            SDL_FreeSurface(rgba);
            error = file + ": no memory for the picture";
            return nullptr;
        }
        resampleRgba({static_cast<const std::uint8_t*>(rgba->pixels), rgba->w, rgba->h, rgba->pitch},
                     {static_cast<std::uint8_t*>(sized->pixels), width, height, sized->pitch});
        SDL_FreeSurface(rgba);
    }
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.opaque = true;
    for (int y = 0; y < height && picture.opaque; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(sized->pixels) + y * sized->pitch;
        for (int x = 0; x < width; ++x)
            if (row[x * 4 + 3] != 255) {
                picture.opaque = false;
                break;
            }
    }
    picture.texture = SDL_CreateTextureFromSurface(renderer_, sized);
    if (picture.texture) SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
    SDL_FreeSurface(sized);
    if (!picture.texture) {
        error = file + ": cannot be made into a texture (" + SDL_GetError() + ")";
        return nullptr;
    }
    return &pictures_.emplace(key, picture).first->second;
}
