#pragma once
// The calls from the page into the web backend: input, resizing, visibility and the answers of the
// asynchronous ports. They only queue; the frame loop delivers everything in its fixed order.
#include <cstdint>

extern "C" {
void wl_on_touch(int phase, float pixelX, float pixelY);
void wl_on_key(int kind, const char* key, const char* text);
// Delivers the queued touches now, inside the browser's event (see WebProgram::inputNow).
void wl_on_input_now();
// The canvas is now this size, with these safe-area insets (pixels under a notch or a home indicator).
void wl_on_resize(int pixelWidth, int pixelHeight, float safeLeft, float safeTop, float safeRight,
                  float safeBottom);
void wl_on_visibility(int visible);
// The browser's Back (the page's own history entry was left).
void wl_on_back();
void wl_on_http_answer(int id, int networkError, int status, const char* body, int bodyLength,
                       const char* error);
void wl_on_camera(int id, const char* path);
// Draws one frame now and returns (test hooks take their screenshot right after).
void wl_on_draw();
}
