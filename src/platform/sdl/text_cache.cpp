/*
 * Keeps label texts as white textures, keyed by text, size, wrap width and alignment, with one
 * open font for each pixel size. get() marks an entry as used, and sweep() drops those left
 * unmarked since the previous sweep, so it belongs once after each frame's labels. Fonts outlast
 * both sweep() and clear() and are closed only by the destructor.
 */
#include "platform/sdl/text_cache.hpp"

#include <algorithm>

TextCache::~TextCache() {
    clear();
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
}

bool TextCache::check(std::string& error) {
    if (font(24)) return true;
    error = fontFile_ + ": cannot be opened as a font (" + TTF_GetError() + ")";
    return false;
}

TTF_Font* TextCache::font(int pixelSize) {
    // Clamped before the lookup, so sizes out of range share the font at the nearest limit.
    pixelSize = std::clamp(pixelSize, 1, 2000);
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(fontFile_.c_str(), pixelSize);
    if (f) fonts_[pixelSize] = f;
    return f;
}

const TextCache::Text* TextCache::get(const std::string& text, int pixelSize, int wrapWidth, Align align) {
    if (text.empty()) return nullptr;
    Key key{text, pixelSize, wrapWidth, align};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.used = true;
        return it->second.made.texture ? &it->second.made : nullptr;
    }
    // Stored before rendering, so that a failure leaves an entry without a texture: later calls
    // return null at once instead of trying again, until the entry is dropped.
    Entry& e = texts_[key];
    TTF_Font* f = font(pixelSize);
    if (!f) return nullptr;
    TTF_SetFontWrappedAlign(f, align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                       : TTF_WRAPPED_ALIGN_CENTER);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s =
        TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(std::max(wrapWidth, 0)));
    if (!s) return nullptr;
    ++renders_;
    e.made.texture = SDL_CreateTextureFromSurface(renderer_, s);
    e.made.width = s->w;
    e.made.height = s->h;
    SDL_FreeSurface(s);
    if (!e.made.texture) return nullptr;
    SDL_SetTextureBlendMode(e.made.texture, SDL_BLENDMODE_BLEND);
    return &e.made;
}

void TextCache::sweep() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (!it->second.used) {
            if (it->second.made.texture) SDL_DestroyTexture(it->second.made.texture);
            it = texts_.erase(it);
        } else {
            // Unmarked but kept: the entry survives the next sweep only if get() asks for it
            // before then.
            it->second.used = false;
            ++it;
        }
    }
}

void TextCache::clear() {
    for (auto& [key, e] : texts_)
        if (e.made.texture) SDL_DestroyTexture(e.made.texture);
    texts_.clear();
}
