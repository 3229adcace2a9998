#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

// The labels' text as textures: rendered white at the pixel size it is drawn at (so it stays
// sharp at any scale) and coloured when drawn. A text is made once and kept while some label
// shows it; a label whose text changes gets a new one.
class TextCache {
public:
    struct Text {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    enum class Align { Left, Center, Right };

    TextCache(SDL_Renderer* renderer, std::string fontFile)
        : renderer_(renderer), fontFile_(std::move(fontFile)) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Opens the font once at start; false with the reason when the file is missing or broken.
    bool check(std::string& error);

    // The text at that size, wrapped within `wrapWidth` pixels; null for empty text or a font
    // that fails.
    const Text* get(const std::string& text, int pixelSize, int wrapWidth, Align align);
    // Texts not asked for since the last sweep are dropped.
    void sweep();
    void clear();
    std::size_t size() const { return texts_.size(); }
    // How many times a texture was made (tests check that unchanged text is not made again).
    std::uint64_t renders() const { return renders_; }

private:
    struct Key {
        std::string text;
        int pixelSize = 0, wrapWidth = 0;
        Align align = Align::Center;
        friend bool operator<(const Key& a, const Key& b) {
            return std::tie(a.text, a.pixelSize, a.wrapWidth, a.align) <
                   std::tie(b.text, b.pixelSize, b.wrapWidth, b.align);
        }
    };
    struct Entry {
        Text made;  // no texture: the text could not be made
        bool used = true;
    };
    TTF_Font* font(int pixelSize);

    SDL_Renderer* renderer_;
    std::string fontFile_;
    std::map<int, TTF_Font*> fonts_;
    std::map<Key, Entry> texts_;
    std::uint64_t renders_ = 0;
};
