#pragma once
// The page as a phone app (app/web_app.js through library_web_app.js). Texts handed over are
// the caller's.
extern "C" {
// Hands the page's back navigation and push messages to the game (ludo_back, ludo_push_message).
void ludo_js_app_start();
// Whether the game has a use for the back key now; where it has none (the menu's first screen)
// the browser's back leaves the game.
void ludo_js_back_wanted(int want);
// Keeps the screen on (a screen wake lock) or lets it sleep.
void ludo_js_keep_awake(int on);
// Asks for the browser's push subscription made with the push server's public key; the page
// answers through ludo_push_token(endpoint, why).
void ludo_js_push_token(const char* serverKey);
// Keeps a subscribed topic beside the push subscription.
void ludo_js_push_topic(const char* topic);
// The screen's safe area in CSS pixels: top, right, bottom, left.
void ludo_js_safe_area(float* insets);
}
