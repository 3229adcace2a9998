#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/host/screen_fit.hpp"
#include "platform/scene/draw_list.hpp"

class Runtime;

// Draws a frame's list onto the page's canvas, letterboxed, at the screen's pixel density.
//
// Phones draw a canvas in software when they do not trust their graphics processor, so every
// picture is drawn one to one from a copy the page decoded once at the size it is drawn at (no
// scaling, no smoothing per frame), and a frame redraws only the places that changed when those
// are a small part of the screen (a pawn sliding, a die turning).
class CanvasDrawer {
public:
    // Where the scene lands on the canvas, in device pixels.
    void setView(const ScreenFit& box, double pixelRatio, double canvasWidth, double canvasHeight);

    // Draws `list` over `shown` (what the canvas shows now; ignored with `whole`). False, with
    // nothing drawn, while a picture it needs is still being fetched or decoded: the page calls
    // ludo_pictures_ready() when it is, and the frame is drawn then.
    bool draw(const DrawList& list, const DrawList& shown, bool whole);

    // A scene was loaded and `list` is its first picture: the copies that picture draws are
    // kept for the scene, those of the scene before are let go, and the files of the scene's
    // other pictures are fetched. Those are decoded only when first shown: a full-screen
    // picture holds 8 MB decoded on a phone, and a scene has several that it rarely shows.
    void sceneLoaded(const Runtime& runtime, const DrawList& list);

private:
    struct Rect {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // device pixels, x1/y1 exclusive
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        double area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
        bool meets(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
        bool within(const Rect& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
        void add(const Rect& o);
    };
    int spriteId(const std::string& key);
    // Whether the picture's copy at the place's size is decoded (and when not, asks for it).
    bool pictureReady(int id, const Rect& place);
    // An item's place on the canvas: a picture's whole device pixels, a label's area with room for
    // its glyphs to reach past it.
    Rect placeOf(const DrawItem& item) const;
    Rect pixelsOf(float x, float y, float w, float h) const;
    // The places where `list` and `shown` differ; empty when they draw the same picture.
    std::vector<Rect> changes(const DrawList& list, const DrawList& shown) const;
    bool picturesReady(const DrawList& list, const std::vector<Rect>& regions);
    int backdropOf(const DrawList& list);
    // `backdrop`: the picture to run on past the scene's edges, or -1 for the bars' colour.
    void drawRegion(const DrawList& list, const Rect& region, int backdrop);

    std::unordered_map<std::string, int> ids_;
    // The copies the page said are decoded (picture id and size), so that a frame asks the page
    // only for those it has not seen yet. A scene's start lets the page drop the copies of the
    // scene before, and a new view asks for other sizes: both start it afresh.
    std::unordered_set<std::uint64_t> decoded_;
    double scale_ = 1, offsetX_ = 0, offsetY_ = 0;  // scene units to device pixels
    Rect canvas_;
    Rect scene_;
};
