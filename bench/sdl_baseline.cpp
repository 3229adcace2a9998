// What a bare SDL2 program costs on this machine, for the window's figures to be read against:
// the same set-up as the game (window, renderer, image, font and mixer start-up), one picture,
// one line of text, one present, then waiting for input until the window is closed.
//
//   sdl_baseline ASSET_DIR [--redraw N]
//
// --redraw N draws the picture and the text N more times at 30 frames a second and prints the
// median processor time per frame in milliseconds (what one full redraw costs).
// LUDO_FIRST_FRAME_FILE, when set, names a file that receives the CLOCK_MONOTONIC time of the
// first present, in seconds, as the game writes it.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {
double seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void noteFirstFrame() {
    const char* file = std::getenv("LUDO_FIRST_FRAME_FILE");
    if (!file || !*file) return;
    if (FILE* f = std::fopen(file, "w")) {
        std::fprintf(f, "%.6f\n", seconds(CLOCK_MONOTONIC));
        std::fclose(f);
    }
}

void draw(SDL_Renderer* renderer, SDL_Texture* picture, SDL_Texture* text, int w, int h) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    int tw = 0, th = 0;
    SDL_QueryTexture(text, nullptr, nullptr, &tw, &th);
    SDL_Rect where{(w - tw) / 2, h / 2 - th / 2, tw, th};
    SDL_RenderCopy(renderer, text, nullptr, &where);
    SDL_RenderPresent(renderer);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sdl_baseline ASSET_DIR [--redraw N]\n");
        return 2;
    }
    const std::string assets = argv[1];
    int redraw = 0;
    if (argc >= 4 && !std::strcmp(argv[2], "--redraw")) redraw = std::atoi(argv[3]);

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "sdl_baseline: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    // The mixer as the game opens it; without a sound device it stays silent, as the game does.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024);

    // The game's window: portrait, the scene's 540 x 960 where the screen allows.
    int width = 540, height = 960;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < height + 40) {
        height = std::max(480, usable.h - 40);
        width = height * 9 / 16;
    }
    SDL_Window* window = SDL_CreateWindow("Baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "sdl_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "sdl_baseline: %s\n", SDL_GetError());
        return 1;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);

    // The game's first picture (the studio's splash) and a line in its font.
    SDL_Texture* picture = IMG_LoadTexture(renderer, (assets + "/ads/splash.png").c_str());
    TTF_Font* font = TTF_OpenFont((assets + "/fonts/DejaVuSans-Bold.ttf").c_str(), 32);
    if (!picture || !font) {
        std::fprintf(stderr, "sdl_baseline: cannot load the picture or the font from %s\n", assets.c_str());
        return 1;
    }
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, "Ludo", SDL_Color{255, 255, 255, 255});
    SDL_Texture* text = SDL_CreateTextureFromSurface(renderer, line);
    SDL_FreeSurface(line);

    draw(renderer, picture, text, w, h);
    noteFirstFrame();

    if (redraw > 0) {
        // Each sample: the process's processor time from one frame's start to the next's, as
        // the game counts its moving frames.
        std::vector<double> cpu;
        const double period = 1.0 / 30;
        double next = seconds(CLOCK_MONOTONIC) + period;
        double last = -1;
        for (int i = 0; i <= redraw; ++i) {
            const double start = seconds(CLOCK_PROCESS_CPUTIME_ID);
            if (last >= 0) cpu.push_back((start - last) * 1000);
            last = start;
            SDL_Event event;
            while (SDL_PollEvent(&event)) {}
            draw(renderer, picture, text, w, h);
            const double wait = next - seconds(CLOCK_MONOTONIC);
            if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000));
            next += period;
        }
        std::sort(cpu.begin(), cpu.end());
        std::printf("%.3f\n", cpu[cpu.size() / 2]);
    } else {
        // Waiting for input, as a game waits for a tap.
        SDL_Event event;
        while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {}
    }

    SDL_DestroyTexture(text);
    SDL_DestroyTexture(picture);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    Mix_CloseAudio();
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return 0;
}
