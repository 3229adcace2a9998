#pragma once
#include <string>
#include <unordered_map>

#include "platform/scene/draw_list.hpp"
#include "platform/host/screen_fit.hpp"

// Draws a frame's list onto the page's canvas, letterboxed, at the screen's pixel density.
class CanvasDrawer {
  public:
    void draw(const DrawList& list, const ScreenFit& box, double pixelRatio);

  private:
    int spriteId(const std::string& key);
    std::unordered_map<std::string, int> ids_;
};
