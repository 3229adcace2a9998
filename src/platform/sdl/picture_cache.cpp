/*
 * Turns a sprite name and a pixel size into a ready texture, and keeps it under that pair. On a
 * miss, get() decodes the PNG, describes its pixels to resampleRgba() in one of three forms, scans
 * the resized result for transparency and uploads it. Surfaces live only within the call, while
 * textures stay until clear(). A failure is not remembered, so the next request for the same
 * picture reads the file again.
 */
#include "platform/sdl/picture_cache.hpp"

#include <SDL_image.h>

#include <cstring>
#include <vector>

#include "platform/sdl/resample.hpp"

PictureCache::~PictureCache() { clear(); }

void PictureCache::clear() {
    // The renderer must still exist here, because SDL destroys a renderer's textures along with
    // it. Pointers handed out by get() are dead afterwards.
    for (auto& [key, picture] : pictures_) SDL_DestroyTexture(picture.texture);
    pictures_.clear();
}

const PictureCache::Picture* PictureCache::get(const std::string& sprite, int width, int height,
                                               std::string& error) {
    // The size is part of the key: one sprite drawn at 64 x 64 and at 32 x 32 is two entries.
    auto key = std::make_pair(sprite, std::make_pair(width, height));
    if (auto it = pictures_.find(key); it != pictures_.end()) return &it->second;
    const std::string file = assetDir_ + "/" + sprite + ".png";

    SDL_Surface* decoded = IMG_Load(file.c_str());
    if (!decoded) {
        error = file + ": cannot be decoded (" + IMG_GetError() + ")";
        return nullptr;
    }
    const bool rowsReadable = decoded->format->format == SDL_PIXELFORMAT_RGBA32 ||
                              decoded->format->format == SDL_PIXELFORMAT_INDEX8 ||
                              !SDL_ISPIXELFORMAT_INDEXED(decoded->format->format);
    if (!rowsReadable) {
        // Palettes of fewer than eight bits a pixel: unpacked whole, they are small.
        SDL_Surface* whole = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(decoded);
        decoded = whole;
        if (!decoded) {
            error = file + ": cannot be converted (" + SDL_GetError() + ")";
            return nullptr;
        }
    }
    SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sized) {
        SDL_FreeSurface(decoded);
        error = file + ": no memory for the picture";
        return nullptr;
    }
    // The decoded picture is read in whatever form it came (palette indices, RGBA, a row at a
    // time converted from anything else): the large backgrounds are never held unpacked at full
    // size.
    RgbaView source{nullptr, decoded->w, decoded->h, decoded->pitch, {}};
    // SDL requires the lock before the pixels of some surfaces, such as run-length encoded ones,
    // may be read directly. It is held until the resampling is over.
    SDL_LockSurface(decoded);
    SDL_PixelFormat* format = decoded->format;
    std::vector<std::uint8_t> palette;
    if (format->format == SDL_PIXELFORMAT_INDEX8) {
        // Flattened to four bytes an entry, the layout RgbaView expects. The view only points into
        // this vector, so the vector has to outlive the resampling.
        for (int i = 0; i < format->palette->ncolors; ++i) {
            const SDL_Color& c = format->palette->colors[i];
            palette.insert(palette.end(), {c.r, c.g, c.b, c.a});
        }
        source.indices = static_cast<const std::uint8_t*>(decoded->pixels);
        source.palette = palette.data();
        source.paletteSize = format->palette->ncolors;
    } else if (format->format == SDL_PIXELFORMAT_RGBA32) {
        source.pixels = static_cast<const std::uint8_t*>(decoded->pixels);
    } else {
        // Converts one row on demand straight from the decoded surface, which therefore may not be
        // unlocked or freed before resampleRgba() returns.
        source.row = [decoded](int y, std::uint8_t* out) {
            const auto* in = static_cast<const std::uint8_t*>(decoded->pixels) + y * decoded->pitch;
            SDL_ConvertPixels(decoded->w, 1, decoded->format->format, in, decoded->pitch,
                              SDL_PIXELFORMAT_RGBA32, out, decoded->w * 4);
        };
    }
    resampleRgba(source, {static_cast<std::uint8_t*>(sized->pixels), width, height, sized->pitch});
    SDL_UnlockSurface(decoded);
    SDL_FreeSurface(decoded);

    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.opaque = true;
    // Checked on the resized pixels, the ones actually drawn. One alpha byte below 255 settles it
    // and ends both loops.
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
    // Entries of a std::map do not move, so the pointer stays good while other pictures are added,
    // until clear().
    return &pictures_.emplace(key, picture).first->second;
}
