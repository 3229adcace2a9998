#pragma once
// The page's side of the web backend, written in JavaScript (library_ludo.js). Texts handed
// back as char* are allocated with malloc; the caller frees them.
extern "C" {
// --- the page
// The page address's query string ("?seed=1&dice=6,3").
char* ludo_js_query();
// Sets up the canvas, input and history, then loads the font from the packed assets and calls
// ludo_media_ready(); pictures and sounds are fetched as the scenes need them. `game` is handed
// back as the first argument of every call the page makes into the program (ludo_frame ...).
void ludo_js_start(void* game);
// Shows a message in place of the game (a refused address, a broken asset).
void ludo_js_fail(const char* message);
// The game ended the application: leave the page, or say it is closed.
void ludo_js_quit();
// Opens an address outside the game in a new tab (http and https only).
void ludo_js_open_url(const char* url);
// Asks for the game's next frame, ludo_frame(), in about `delayMs` milliseconds: from a timer
// where the canvas shows drawing at once, else as the next animation frame.
void ludo_js_request_frame(double delayMs);
// Hands the page new transcript lines (JSON Lines) for tests to read.
void ludo_js_records(const char* lines);

// --- drawing, in device pixels
// A picture's id for the calls below, or -1 when the game has no such picture.
int ludo_js_sprite(const char* key);
// Whether the picture's copy at that size in device pixels is decoded; when not, the page
// fetches and decodes it and calls ludo_pictures_ready() each time a copy is ready.
int ludo_js_picture(int sprite, double width, double height);
// The picture's file is fetched (not decoded) so that it is at hand when first shown.
void ludo_js_picture_file(int sprite);
// A scene was loaded: the copies asked for between these two calls are the ones it needs, and
// those of the scene before are let go.
void ludo_js_scene_begin();
void ludo_js_scene_end();
// One place inside the scene redrawn (a frame's usual redraw): cleared to the scene's black and
// clipped to it until ludo_js_region_end().
void ludo_js_region_begin(double x, double y, double w, double h);
// One place reaching past the scene's edges redrawn (a whole redraw): cleared to the bars'
// colour and clipped to it. Then ludo_js_past_edges() for each picture that runs on past the
// edges (the backdrop first), and ludo_js_region_scene() clips what follows to the scene too,
// until ludo_js_region_end().
void ludo_js_region_past_edges(double x, double y, double w, double h);
// A picture covering the whole scene (its copy at the scene's size), tinted and faded as the
// scene draws it, running on past the scene's edges (LudoBackdrop in app/launch_frame.js): the
// backdrop, or with `over` a picture laid over it (its mirrored copies alone).
void ludo_js_past_edges(int sprite, float alpha, int rgb, int over, double sceneX, double sceneY,
                        double sceneW, double sceneH);
void ludo_js_region_scene(double sceneX, double sceneY, double sceneW, double sceneH);
void ludo_js_image(int sprite, double x, double y, double w, double h, float alpha, int rgb);
// A label, its area in scene units, drawn through the scene's transform.
void ludo_js_text(const char* text, float x, float y, float w, float h, float fontSize, int rgb, int align,
                  float alpha, double scale, double offsetX, double offsetY);
void ludo_js_region_end();
void ludo_js_frame_end();

// --- sound: one voice per source, so a cue played again restarts
int ludo_js_audio_available();
void ludo_js_play(int source, const char* clip, float volume, int loop);
void ludo_js_stop(int source);

// --- local storage: get gives null when the key is absent or storage cannot be read; set
// gives null when the value was stored, else why not
char* ludo_js_storage_get(const char* key);
char* ludo_js_storage_set(const char* key, const char* value);
void ludo_js_storage_remove(const char* key);
}
