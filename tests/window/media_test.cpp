// The window's media against SDL itself (dummy video and sound drivers): the start-up checks of
// pictures and sounds, the mixer's channels, the preference folder, and what the painter draws.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/io/data_paths.hpp"
#include "platform/io/dev_log.hpp"
#include "platform/scene/audio.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/sdl/asset_check.hpp"
#include "platform/sdl/mixer_audio.hpp"
#include "platform/sdl/scene_painter.hpp"

namespace fs = std::filesystem;

namespace {

// A temporary asset folder: sprites made here, sounds and the font from the source tree.
class Assets {
public:
    Assets() {
        // mkdtemp replaces the X's in place, so the template has to be a writable array; the
        // returned path is then copied into dir.
        char tmpl[] = "/tmp/ludo-window-XXXXXX";
        dir = ::mkdtemp(tmpl);
        fs::create_directories(dir + "/sprites");
        fs::create_directories(dir + "/scenes");
        // Copies rather than paths into the source tree, so a test can overwrite a sound or
        // picture here without touching the shipped one. Without the recursive option, fs::copy
        // takes only the files directly inside each folder.
        fs::copy(std::string(LUDO_SOURCE_ASSETS) + "/sounds", dir + "/sounds");
        fs::copy(std::string(LUDO_SOURCE_ASSETS) + "/fonts", dir + "/fonts");
    }
    ~Assets() { fs::remove_all(dir); }
    // A picture of one colour, RGBA.
    void sprite(const std::string& name, int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        // SDL_FillRect stores the mapped value without blending, so a colour with alpha 0 lands in
        // the file as fully transparent pixels.
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, a));
        // ASSERT in a helper returns from the helper alone: the calling test is marked failed but
        // carries on with its next line.
        ASSERT_EQ(IMG_SavePNG(s, (dir + "/sprites/" + name + ".png").c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    // A picture with a palette, as the generator writes the large backgrounds.
    void paletteSprite(const std::string& name, int w, int h, SDL_Color colour) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
        // Sets one entry, starting at index 1. The fill below passes 1 as a raw palette index, not
        // as a mapped colour, so each pixel refers to that entry.
        SDL_SetPaletteColors(s->format->palette, &colour, 1, 1);
        SDL_FillRect(s, nullptr, 1);
        ASSERT_EQ(IMG_SavePNG(s, (dir + "/sprites/" + name + ".png").c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    std::string dir;
};

class Media : public ::testing::Test {
protected:
    // SDL picks its drivers while a subsystem starts, so the environment has to be set before
    // SDL_Init. Only video is started here; sound is left to the mixer in the tests that need it.
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        // With LUDO_TEST_AUDIO set, the sound driver is whatever the environment says. Otherwise
        // the overwrite flag 1 puts "dummy" back for each test, even after one that chose a driver
        // that does not exist.
        if (!std::getenv("LUDO_TEST_AUDIO")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
    }
    // Shuts down in the reverse order of SetUp. Derived fixtures have to release their own SDL
    // objects before calling this.
    void TearDown() override {
        TTF_Quit();
        SDL_Quit();
    }
};

// Binary mode keeps each byte as stored, which the checksum cases rely on. A file that cannot be
// opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void writeFile(const std::string& path, const std::string& bytes) {
    // The stream is a temporary: it truncates the old file, and is flushed and closed at the end
    // of this statement, so the next reader sees the whole content.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A broken copy of a media file, what it is and what the refusal must say.
struct BrokenCase {
    const char* what;
    std::string bytes;
    // Only a part of the message, searched for with find, so the rest of the wording may change
    // freely.
    const char* says;
};

// Each case written to `file` is refused by `check`, and the refusal names the file and says why.
template <class Check>
void expectEachRefused(Check check, const std::string& file, const std::vector<BrokenCase>& cases) {
    std::string error;
    for (const BrokenCase& c : cases) {
        writeFile(file, c.bytes);
        // Cleared for each case, so that a message left by the case before cannot satisfy the
        // searches below. The checks are EXPECT, so one failing case does not hide the others.
        error.clear();
        EXPECT_FALSE(check(file, error)) << c.what;
        EXPECT_NE(error.find(file), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(Media, EveryShippedPictureIsWhole) {
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(asset_check::listFiles(std::string(LUDO_SOURCE_ASSETS) + "/sprites", ".png", files, error));
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(files.empty());
    for (const std::string& f : files) EXPECT_TRUE(asset_check::checkPng(f, error)) << error;
}

TEST_F(Media, BrokenPicturesAreRefusedNamingTheFile) {
    Assets a;
    a.sprite("good", 8, 8, 10, 20, 30, 255);
    const std::string good = readFile(a.dir + "/sprites/good.png");
    std::string flipped = good;
    // XOR with 0x20 turns over exactly one bit and keeps the length, so only a checksum can tell
    // this copy from the good one.
    flipped[good.size() / 2] ^= 0x20;  // inside the image data
    std::string error;
    EXPECT_TRUE(asset_check::checkPng(a.dir + "/sprites/good.png", error)) << error;
    // A PNG ends with its IEND chunk, which has no data: 4 bytes of length, 4 of name and 4 of
    // checksum. Taking 12 bytes off therefore removes exactly that chunk and leaves the image data
    // complete.
    expectEachRefused(asset_check::checkPng, a.dir + "/sprites/bad.png",
                      {
                          {"cut in half", good.substr(0, good.size() / 2), "cut short"},
                          {"without its end marker", good.substr(0, good.size() - 12), "cut short"},
                          {"one bit changed", flipped, "checksum"},
                          {"not a picture", "RIFF....WAVEfmt ", "no PNG signature"},
                          {"empty", "", "no PNG signature"},
                      });
    // A file that does not exist is refused the same way, with its name in the message.
    EXPECT_FALSE(asset_check::checkPng(a.dir + "/sprites/none.png", error));
    EXPECT_NE(error.find("none.png"), std::string::npos) << error;
}

TEST_F(Media, BrokenSoundsAreRefusedNamingTheFile) {
    Assets a;
    const std::string good = readFile(a.dir + "/sounds/win.ogg");
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x20;  // inside the audio packets
    std::string error;
    EXPECT_TRUE(asset_check::checkOgg(a.dir + "/sounds/win.ogg", error)) << error;
    // An Ogg page starts with 27 fixed bytes and a segment table, so 30 bytes hold a readable
    // header but not the page's body. The 64 bytes added to the complete file are its own
    // beginning, so what follows the end looks like a new page. An empty file counts as cut short
    // here, unlike an empty picture, which lacks its signature.
    expectEachRefused(asset_check::checkOgg, a.dir + "/sounds/bad.ogg",
                      {
                          {"cut in half", good.substr(0, good.size() / 2), "cut short"},
                          {"cut inside its first page", good.substr(0, 30), "cut short"},
                          {"one bit changed", flipped, "checksum"},
                          {"with more after its end", good + good.substr(0, 64), "after the end"},
                          {"a WAV file", "RIFF....WAVEfmt ", "no Ogg page"},
                          {"empty", "", "cut short"},
                      });
}

// Collects the log's lines so that a test can count them. The listener holds this object's
// address, so a copy's log would still write into the original; keep it in one place. Tests
// declare it before the mixer, so it is destroyed after it.
class CountingLog {
public:
    DevLog log;
    std::vector<std::string> lines;
    CountingLog() {
        log.toStderr = false;
        log.listener = [this](std::string_view l) { lines.emplace_back(l); };
    }
};

TEST_F(Media, EachSourceHasAChannelSoACueRestartsWhileDifferentCuesMix) {
    CountingLog log;
    MixerAudio mixer;
    std::string error;
    ASSERT_TRUE(mixer.start(std::string(LUDO_SOURCE_ASSETS) + "/sounds", log.log, error)) << error;
    ASSERT_FALSE(mixer.silent()) << "the dummy sound driver opens";
    // With a working device the start has nothing to report; the line about silence belongs to the
    // case without one.
    EXPECT_TRUE(log.lines.empty());

    QuietHost host(mixer);
    Runtime rt(RuntimeOptions{LUDO_SOURCE_ASSETS, 1}, host);
    rt.devLog().toStderr = false;
    // Both sources sit on the same object, so the different channels below show that a channel
    // belongs to the source and not to its object.
    SceneObject& bank = rt.createObject("Bank");
    AudioSource& dice = bank.addComponent<AudioSource>();
    dice.clip.name = "dice";
    AudioSource& win = bank.addComponent<AudioSource>();
    win.clip.name = "win";

    dice.play();
    int diceChannel = mixer.channelOf(dice);
    ASSERT_GE(diceChannel, 0);
    // With -1, Mix_Playing returns how many channels are sounding, not whether a certain one is.
    EXPECT_EQ(Mix_Playing(-1), 1);
    dice.play();  // again while it sounds: the same channel, started over
    EXPECT_EQ(mixer.channelOf(dice), diceChannel);
    EXPECT_EQ(Mix_Playing(-1), 1) << "a cue never overlaps itself";
    win.play();
    EXPECT_NE(mixer.channelOf(win), diceChannel);
    EXPECT_EQ(Mix_Playing(-1), 2) << "different cues mix";

    rt.destroy(bank);  // the sources go: their sound stops, their channels are free again
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(mixer.channelOf(dice), -1);
}

TEST_F(Media, WithoutASoundDeviceTheGamePlaysSilentAndSaysSoOnce) {
    ::setenv("SDL_AUDIODRIVER", "no-such-device", 1);
    CountingLog log;
    MixerAudio mixer;
    std::string error;
    // A missing device is no failure: start still returns true with the sounds intact, and
    // silent() tells the two outcomes apart.
    ASSERT_TRUE(mixer.start(std::string(LUDO_SOURCE_ASSETS) + "/sounds", log.log, error)) << error;
    EXPECT_TRUE(mixer.silent());
    QuietHost host(mixer);
    Runtime rt(RuntimeOptions{LUDO_SOURCE_ASSETS, 1}, host);
    rt.devLog().toStderr = false;
    AudioSource& s = rt.createObject("Bank").addComponent<AudioSource>();
    s.clip.name = "button";
    for (int i = 0; i < 3; ++i) s.play();
    // Three plays and the start together may log one line. This is an ASSERT because the next line
    // indexes the list.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("plays silent"), std::string::npos) << log.lines[0];
}

TEST_F(Media, ABrokenSoundStopsTheStartWithOrWithoutADevice) {
    // Run with and without a device, because the files have to be checked even when nothing could
    // be played; otherwise a broken sound would go unnoticed on a silent machine.
    for (const char* driver : {"dummy", "no-such-device"}) {
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        Assets a;
        // The argument is read completely before writeFile opens the same path and truncates it.
        // What is left ends inside the first Ogg page.
        writeFile(a.dir + "/sounds/win.ogg", readFile(a.dir + "/sounds/win.ogg").substr(0, 30));
        CountingLog log;
        MixerAudio mixer;
        std::string error;
        EXPECT_FALSE(mixer.start(a.dir + "/sounds", log.log, error)) << driver;
        EXPECT_NE(error.find("sounds/win.ogg"), std::string::npos) << driver << ": " << error;
    }
}

TEST_F(Media, ThePreferenceFolderIsTheHeadlessDefault) {
    char tmpl[] = "/tmp/ludo-pref-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, since a later setenv or unsetenv may invalidate the pointer getenv returned.
    std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    // The order matters: XDG_DATA_HOME wins over HOME, so it is tried first and then removed to
    // let HOME decide. It also ends up unset, so it needs restoring only if it existed before.
    for (bool xdg : {true, false}) {
        if (xdg) {
            ::setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
            ::setenv("HOME", (dir + "/home").c_str(), 1);
        }
        // SDL creates the folder as well as naming it, which is why both variables point into the
        // temporary directory. The path ends with a slash, hence the one added to our own below,
        // and the string has to be released with SDL_free.
        char* pref = SDL_GetPrefPath("PipAndPawn", "Ludo");
        ASSERT_NE(pref, nullptr) << SDL_GetError();
        EXPECT_EQ(std::string(pref), paths::defaultDataDir() + "/") << (xdg ? "XDG_DATA_HOME" : "HOME");
        SDL_free(pref);
    }
    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
    fs::remove_all(dir);
}

// Draws scenes with the software renderer into a window of the dummy driver and reads the
// pixels back.
class Painting : public Media {
protected:
    // The sprites are written before painter->check, which has to find the asset folder in order.
    // SDL is up before the window, and the renderer exists before the painter that draws with it.
    void SetUp() override {
        Media::SetUp();
        a.sprite("red", 30, 30, 255, 0, 0, 255);
        a.sprite("white", 90, 90, 255, 255, 255, 255);
        a.sprite("clear", 8, 8, 0, 0, 0, 0);
        a.paletteSprite("teal", 60, 60, SDL_Color{0, 128, 128, 255});
        window = SDL_CreateWindow("test", 0, 0, 600, 960, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        painter = std::make_unique<ScenePainter>(renderer, a.dir);
        std::string error;
        ASSERT_TRUE(painter->check(error)) << error;
        rt = std::make_unique<Runtime>(RuntimeOptions{a.dir, 1}, host);
        rt->devLog().toStderr = false;
    }
    // Release order is the reverse of creation: the painter goes while its renderer still exists,
    // the renderer before its window, and SDL itself last.
    void TearDown() override {
        rt.reset();
        painter.reset();
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        Media::TearDown();
    }
    // Takes the scene's objects as JSON text separated by commas, without the enclosing brackets,
    // and wraps them in a scene named T.
    void load(const std::string& objects) {
        std::string error;
        ASSERT_TRUE(rt->loadSceneFromText("T", R"({"scene": "T", "objects": [)" + objects + "]}", error))
            << error;
    }
    // The 540 x 960 scene fits a 600 x 960 window at scale 1, leaving 60 pixels of width for the
    // two bars. Scene sizes are therefore pixel sizes in these tests.
    void paint() {
        std::string error;
        ASSERT_TRUE(painter->paint(*rt, Letterbox::fit(600, 960), error)) << error;
    }
    // The pixel at a scene point (the scene sits 30 pixels in, between bars of 30).
    std::vector<int> scenePixel(int x, int y) { return pixel(x + 30, y); }
    // Takes window coordinates, bars included. The value is read as ARGB8888 and returned as red,
    // green, blue without alpha: 0xFFFF0000 gives {255, 0, 0}.
    std::vector<int> pixel(int x, int y) {
        Uint32 v = 0;
        SDL_Rect r{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ARGB8888, &v, 4), 0) << SDL_GetError();
        return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255),
                static_cast<int>(v & 255)};
    }

    // Members are built in this order and destroyed in reverse, so the host and the asset folder
    // outlive the runtime and painter that use them. The folder exists before SetUp and is removed
    // after TearDown.
    QuietHost host;
    Assets a;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<ScenePainter> painter;
    std::unique_ptr<Runtime> rt;
};

TEST_F(Painting, ImagesFillTheirAreaInSceneOrderInsideTheLetterbox) {
    // A position is the centre of the area. Token at 100 with size 30 covers 85 to 115, so 86 is
    // inside and 84 is not. Far reaches from -250 to 50: its part left of 0 would fall on the bar
    // and has to be clipped, which window pixel 10 (scene x -20) checks.
    load(R"({"name": "Back", "position": [270, 480], "size": [540, 960], "image": {"sprite": "white"}},
            {"name": "Token", "position": [100, 100], "size": [30, 30], "image": {"sprite": "red"}},
            {"name": "Far", "position": [-100, 100], "size": [300, 30], "image": {"sprite": "red"}})");
    paint();
    EXPECT_EQ(scenePixel(100, 100), (std::vector<int>{255, 0, 0})) << "the token, over the back";
    EXPECT_EQ(scenePixel(86, 86), (std::vector<int>{255, 0, 0})) << "its corner";
    EXPECT_EQ(scenePixel(84, 100), (std::vector<int>{255, 255, 255})) << "just outside it";
    EXPECT_EQ(scenePixel(20, 100), (std::vector<int>{255, 0, 0})) << "part of Far inside the scene";
    EXPECT_EQ(pixel(10, 100), (std::vector<int>{0, 0, 0})) << "the bar stays black";
    EXPECT_EQ(pixel(590, 500), (std::vector<int>{0, 0, 0}));
}

TEST_F(Painting, TintOpacityGroupsAndHiddenParents) {
    load(R"({"name": "Back", "position": [270, 480], "size": [540, 960], "image": {"sprite": "white"}},
            {"name": "Tinted", "position": [50, 50], "size": [20, 20], "image": {"sprite": "white", "tint": "#00ff00"}},
            {"name": "Group", "opacity": 0.5, "children": [
              {"name": "Faded", "position": [150, 50], "size": [20, 20], "image": {"sprite": "red"}},
              {"name": "Inner", "opacity": 0.5, "children": [
                {"name": "More faded", "position": [250, 50], "size": [20, 20], "image": {"sprite": "red"}}]}]},
            {"name": "Hidden", "active": false, "children": [
              {"name": "Child", "position": [350, 50], "size": [20, 20], "image": {"sprite": "red"}}]},
            {"name": "Half", "position": [450, 50], "size": [20, 20], "image": {"sprite": "red", "tint": "#ffffff80"}},
            {"name": "Palette", "position": [50, 150], "size": [20, 20], "image": {"sprite": "teal"}})");
    paint();
    EXPECT_EQ(scenePixel(50, 50), (std::vector<int>{0, 255, 0})) << "tinted";
    // Red over white keeps red at 255 whatever the opacity, so green carries the result: 255 x (1
    // - 0.5) is about 128. The tolerance of 2 allows for rounding in 8-bit blending.
    std::vector<int> faded = scenePixel(150, 50);
    EXPECT_EQ(faded[0], 255);
    EXPECT_NEAR(faded[1], 128, 2) << "half of the white shows through";
    // 0.5 x 0.5 leaves an opacity of 0.25, and 255 x 0.75 is about 191.
    std::vector<int> more = scenePixel(250, 50);
    EXPECT_NEAR(more[1], 191, 2) << "groups multiply: a quarter red";
    EXPECT_EQ(scenePixel(350, 50), (std::vector<int>{255, 255, 255})) << "a hidden parent hides its child";
    // The tint's last two digits are its alpha: 0x80 is 128 of 255, so 127 of the white's green
    // remains.
    EXPECT_NEAR(scenePixel(450, 50)[1], 127, 2) << "a tint's alpha";
    EXPECT_EQ(scenePixel(50, 150), (std::vector<int>{0, 128, 128})) << "a picture with a palette";
}

TEST_F(Painting, WhatLiesUnderAnOpaquePictureOverTheWholeSceneIsNeitherDecodedNorDrawn) {
    // Later objects lie on top, so Splash covers the other three. The four objects use four
    // different sprites, which lets the number of decoded pictures show which ones were needed.
    load(R"({"name": "Menu", "position": [270, 480], "size": [540, 960], "image": {"sprite": "white"}},
            {"name": "Token", "position": [100, 100], "size": [30, 30], "image": {"sprite": "red"}},
            {"name": "Glass", "position": [270, 480], "size": [540, 960], "image": {"sprite": "clear"}},
            {"name": "Splash", "position": [270, 480], "size": [540, 960], "image": {"sprite": "teal"}})");
    paint();
    EXPECT_EQ(scenePixel(100, 100), (std::vector<int>{0, 128, 128})) << "the splash";
    EXPECT_EQ(painter->pictures().size(), 1u) << "only the splash was decoded";
    // Faded, or gone, it hides nothing; nor does a see-through picture over the whole scene.
    rt->find("Splash")->image->tint[3] = 128;
    paint();
    // White, red and clear join teal, since a half-transparent splash no longer allows anything
    // below it to be skipped.
    EXPECT_EQ(painter->pictures().size(), 4u);
    EXPECT_NE(scenePixel(100, 100), (std::vector<int>{0, 128, 128})) << "the token shows through";
    // With the splash inactive, the token and the white menu have to show unchanged through Glass,
    // which covers the scene but is fully transparent.
    rt->find("Splash")->setActive(false);
    paint();
    EXPECT_EQ(scenePixel(100, 100), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(scenePixel(300, 300), (std::vector<int>{255, 255, 255}));
}

TEST_F(Painting, LabelsAreDrawnAndRenderedAgainOnlyWhenTheirTextChanges) {
    load(R"({"name": "Back", "position": [270, 480], "size": [540, 960], "image": {"sprite": "white"}},
            {"name": "Score", "position": [270, 300], "size": [400, 60], "label": {"text": "WINNER", "size": 40, "color": "#000000"}})");
    paint();
    // Counts dark pixels along one row through the label's centre instead of comparing exact ones,
    // so the test does not depend on the precise letter shapes. The label's area spans y 270 to
    // 330, so y 250 below lies outside it.
    int dark = 0;
    for (int x = 170; x < 370; ++x)
        if (scenePixel(x, 300)[0] < 100) ++dark;
    EXPECT_GT(dark, 10) << "black letters across the label's middle";
    EXPECT_EQ(scenePixel(270, 250), (std::vector<int>{255, 255, 255})) << "nothing above the text";
    // Compared with later values rather than with a fixed number: three more paints must add
    // nothing, and one changed text exactly one.
    std::uint64_t made = painter->texts().renders();
    for (int i = 0; i < 3; ++i) paint();
    EXPECT_EQ(painter->texts().renders(), made) << "unchanged text is not rendered again";
    rt->find("Score")->label->text = "WINNERS";
    paint();
    EXPECT_EQ(painter->texts().renders(), made + 1);
    rt->destroy(*rt->find("Score"));
    rt->runFrame(0.1);
    paint();
    // Read only after a frame and a paint have followed the destroy.
    EXPECT_EQ(painter->texts().size(), 0u) << "a label that went away leaves no texture";
}

TEST_F(Painting, PicturesAreDecodedOnceAndMadeAgainOnlyForANewScale) {
    load(R"({"name": "A", "position": [100, 100], "size": [30, 30], "image": {"sprite": "red"}},
            {"name": "B", "position": [200, 100], "size": [30, 30], "image": {"sprite": "red"}})");
    std::string error;
    // prepare decodes what the scene needs without a paint, so the count is already 1 here and the
    // paint that follows finds the picture ready.
    ASSERT_TRUE(painter->prepare(*rt, Letterbox::fit(600, 960), error)) << error;
    EXPECT_EQ(painter->pictures().size(), 1u) << "one picture for both objects";
    paint();
    EXPECT_EQ(painter->pictures().size(), 1u);
    // 1080 x 1920 is scale 2, so the 30-pixel sprite is now needed at 60 pixels. A count of 2
    // would mean the smaller copy was kept.
    ASSERT_TRUE(painter->paint(*rt, Letterbox::fit(1080, 1920), error)) << error;
    EXPECT_EQ(painter->pictures().size(), 1u) << "made again at the new size, the old one dropped";
}

TEST_F(Painting, APictureThatCannotBeDecodedIsReportedByName) {
    load(R"({"name": "A", "position": [100, 100], "size": [30, 30], "image": {"sprite": "red"}})");
    // Overwritten after SetUp's check has passed and before anything was painted, so prepare is
    // the first to decode it and cannot use a picture made earlier.
    writeFile(a.dir + "/sprites/red.png", "not a picture at all");
    std::string error;
    EXPECT_FALSE(painter->prepare(*rt, Letterbox::fit(600, 960), error));
    EXPECT_NE(error.find("sprites/red.png"), std::string::npos) << error;
}

}  // namespace
