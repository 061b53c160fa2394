#pragma once
// The calls from the web backend into its JavaScript layer (src/engine/web/js/library_engine.js), one
// group per port. Strings are UTF-8, sizes in pixels unless a name says otherwise. The calls the other
// way, from the page into the backend, are the `wl_on_*` functions of web_events.h.
#include <cstdint>

extern "C" {

// Renderer (WebGL on the page's canvas).
int wl_gl_init();
void wl_canvas_size(int* pixelWidth, int* pixelHeight);
// A picture by resource name or file-system path, in the best variant for `suffix` that exists. Returns
// a texture id (0: no such picture) and the variant's pixel size and factor (1, 2 or 4).
int wl_picture_open(const char* name, const char* suffix, int* pixelWidth, int* pixelHeight, float* factor);
// Natural size in content units (the plain variant's pixels); 0 x 0 when missing.
void wl_picture_size(const char* name, float* width, float* height);
// White text rasterised with the browser's canvas text; returns a texture id and its pixel size.
int wl_text_open(const char* family, float pixelSize, const char* utf8, int* pixelWidth, int* pixelHeight);
void wl_text_measure(const char* family, float pixelSize, const char* utf8, float* pixelWidth,
                     float* pixelHeight);
int wl_fonts_generation();
// Registers a face (a file of the resource folder or the file system, or a system family) as a web font;
// returns its CSS family (malloc'd, `length` bytes). Eager faces load at once, the others when a text
// first needs them.
char* wl_font_face(const char* fileOrFamily, int system, int eager, int* length);
int wl_fonts_loading();  // eager faces still on their way
void wl_texture_free(int texture);
void wl_frame_begin(float r, float g, float b, float areaX, float areaY, float areaW, float areaH);
// Draws what the frame still holds back (the layer gathers triangles of the same state).
void wl_frame_end();
// Triangles in content units; (scale, offsetX, offsetY) maps them to pixels of the current target.
void wl_draw(int texture, const float* vertices, int vertexCount, const int* indices, int indexCount,
             int additive, float scale, float offsetX, float offsetY);
int wl_save_png(const char* path);
int wl_offscreen_begin(int pixelWidth, int pixelHeight);
int wl_offscreen_end_jpeg(const char* path, int quality);

// Audio (Web Audio).
int wl_audio_load(const char* file);
int wl_audio_play(int sound, int channel, int loops, int fadeInMs);
void wl_audio_pause(int channel);
void wl_audio_resume(int channel);
int wl_audio_state(int channel);  // 0 idle, 1 playing, 2 paused
int wl_audio_sound_on(int channel);
int wl_audio_loaded_count();
void wl_audio_suspend(int suspended);

// HTTP (fetch). The answer comes back through wl_on_http_answer.
void wl_http_send(int id, const char* method, const char* url, const char* body, int bodyLength,
                  const char* headersJson, int timeoutMs, int maxBodyBytes);

// Camera (file input with capture, or the webcam). The answer comes back through wl_on_camera.
void wl_camera_capture(int id, const char* folder);

// System: a JSON object with platform, model, pixel size, device name, language and country.
char* wl_system_info();

// System: whether the screen shown now takes the browser's Back (the page keeps a history entry for it).
void wl_system_back_taken(int taken);

// Input: the offscreen text input that brings up the phone's keyboard.
void wl_text_input(int mode);  // 0 off, 1 text, 2 digits only (the number keyboard)

// Documents folder: writes the changed files through to IndexedDB (one transaction).
void wl_files_flush();
// Hands the user a download of the file at `path` named `downloadName`; 0 when it cannot be read.
int wl_files_offer(const char* path, const char* downloadName);

// Page: test hooks and diagnostics.
void wl_page_console(const char* line);
void wl_page_scene(const char* scene, const char* event);
void wl_page_frame(double updateMs, double drawMs);
// The content area (units, and scale and offsets in canvas pixels), for the hooks' coordinates.
void wl_page_content(float width, float height, float scale, float offsetX, float offsetY);
void wl_page_transitioning(int on);
int wl_page_loading();                // pictures, sounds and fonts still on their way
void wl_page_shot(const char* name);  // keeps the canvas just drawn under `name`
void wl_page_script_done();
void wl_page_advert(const char* phase, const char* kind);  // an advert event ("shown", "closed", ...)
void wl_page_fatal(const char* why);  // the page cannot run: says why in place of the game
}

extern "C" {
// Page: a parameter of the page's address ("?lang=..."), or the page's origin; malloc'd, the caller frees.
char* wl_page_param(const char* name);
char* wl_page_origin();
}
