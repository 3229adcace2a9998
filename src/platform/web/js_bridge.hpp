#pragma once
// The page's side of the web backend, written in JavaScript (library_ludo.js). Texts handed
// back as char* are allocated with malloc; the caller frees them.
extern "C" {
// --- the page
// The page address's query string ("?seed=1&dice=6,3").
char* ludo_js_query();
// Sets up the canvas, input and history, then loads every picture, sound and the font from the
// packed assets and calls ludo_media_ready() or ludo_media_failed(message).
void ludo_js_start();
// Shows a message in place of the game (a refused address, a broken asset).
void ludo_js_fail(const char* message);
// The game ended the application: leave the page, or say it is closed.
void ludo_js_quit();
// Opens an address outside the game in a new tab (http and https only).
void ludo_js_open_url(const char* url);
// Hands the page new transcript lines (JSON Lines) for tests to read.
void ludo_js_records(const char* lines);

// --- drawing, in device pixels: the scene's transform, then items in scene units
void ludo_js_frame_begin(double scale, double offsetX, double offsetY);
// A picture's id for ludo_js_image, or -1 when no such picture was loaded.
int ludo_js_sprite(const char* key);
void ludo_js_image(int sprite, float x, float y, float w, float h, float alpha, int rgb);
void ludo_js_text(const char* text, float x, float y, float w, float h, float fontSize, int rgb,
                  int align, float alpha);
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
