// The bridge between the web backend's C++ (js_bridge.h) and its JavaScript layer (layer/*.js, global
// `WL`). Each function only converts its arguments and hands over; the layer does the work.
mergeInto(LibraryManager.library, {
  $wlString__deps: ['malloc'],
  $wlString: function (text) {
    if (text === null || text === undefined) return 0;
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
  },

  wl_gl_init: function () { return WL.gl.init() ? 1 : 0; },
  wl_canvas_size: function (w, h) {
    var s = WL.gl.pixelSize();
    HEAP32[w >> 2] = s[0];
    HEAP32[h >> 2] = s[1];
  },
  wl_picture_open: function (name, suffix, pw, ph, factor) {
    var r = WL.pictures.open(UTF8ToString(name), UTF8ToString(suffix));
    if (!r) return 0;
    HEAP32[pw >> 2] = r.width;
    HEAP32[ph >> 2] = r.height;
    HEAPF32[factor >> 2] = r.factor;
    return r.texture;
  },
  wl_picture_size: function (name, w, h) {
    var s = WL.pictures.size(UTF8ToString(name));
    HEAPF32[w >> 2] = s[0];
    HEAPF32[h >> 2] = s[1];
  },
  wl_text_open: function (family, px, utf8, pw, ph) {
    var r = WL.text.open(UTF8ToString(family), px, UTF8ToString(utf8));
    if (!r) return 0;
    HEAP32[pw >> 2] = r.width;
    HEAP32[ph >> 2] = r.height;
    return r.texture;
  },
  wl_text_measure: function (family, px, utf8, w, h) {
    var s = WL.text.measure(UTF8ToString(family), px, UTF8ToString(utf8));
    HEAPF32[w >> 2] = s[0];
    HEAPF32[h >> 2] = s[1];
  },
  wl_fonts_generation: function () { return WL.text.generation; },
  wl_font_face__deps: ['$wlString'],
  wl_font_face: function (face, system, eager, length) {
    var css = WL.text.face(UTF8ToString(face), system !== 0, eager !== 0);
    HEAP32[length >> 2] = lengthBytesUTF8(css);
    return wlString(css);
  },
  wl_fonts_loading: function () { return WL.text.eagerLoading; },
  wl_texture_free: function (id) { WL.gl.freeTexture(id); },
  wl_frame_begin: function (r, g, b, x, y, w, h) { WL.gl.beginFrame(r, g, b, x, y, w, h); },
  wl_frame_end: function () { WL.gl.endFrame(); },
  wl_draw: function (tex, verts, nverts, idx, nidx, additive, scale, ox, oy) {
    WL.gl.draw(tex, HEAPF32, verts >> 2, nverts, HEAP32, idx >> 2, nidx, additive !== 0, scale, ox, oy);
  },
  wl_save_png: function (path) { return WL.gl.savePng(UTF8ToString(path)) ? 1 : 0; },
  wl_offscreen_begin: function (w, h) { return WL.gl.offscreenBegin(w, h) ? 1 : 0; },
  wl_offscreen_end_jpeg: function (path, quality) { return WL.gl.offscreenEndJpeg(UTF8ToString(path), quality) ? 1 : 0; },

  wl_audio_load: function (file) { return WL.audio.load(UTF8ToString(file)); },
  wl_audio_play: function (sound, channel, loops, fade) { return WL.audio.play(sound, channel, loops, fade); },
  wl_audio_pause: function (channel) { WL.audio.pause(channel); },
  wl_audio_resume: function (channel) { WL.audio.resume(channel); },
  wl_audio_state: function (channel) { return WL.audio.state(channel); },
  wl_audio_sound_on: function (channel) { return WL.audio.soundOn(channel); },
  wl_audio_loaded_count: function () { return WL.audio.loadedCount(); },
  wl_audio_suspend: function (on) { WL.audio.suspend(on !== 0); },

  wl_http_send: function (id, method, url, body, bodyLength, headers, timeoutMs, maxBytes) {
    WL.http.send(id, UTF8ToString(method), UTF8ToString(url), HEAPU8.slice(body, body + bodyLength),
                 JSON.parse(UTF8ToString(headers)), timeoutMs, maxBytes);
  },

  wl_camera_capture: function (id, folder) { WL.camera.capture(id, UTF8ToString(folder)); },

  wl_system_info__deps: ['$wlString'],
  wl_system_info: function () { return wlString(JSON.stringify(WL.system.info())); },

  wl_system_back_taken: function (taken) { WL.back.set(taken !== 0); },

  wl_text_input: function (mode) { WL.input.textInput(mode !== 0, mode === 2); },

  wl_files_flush: function () { WL.files.flush(); },
  wl_files_offer: function (path, name) { return WL.files.offer(UTF8ToString(path), UTF8ToString(name)) ? 1 : 0; },

  wl_page_console: function (line) { WL.page.console(UTF8ToString(line)); },
  wl_page_scene: function (scene, ev) { WL.page.scene(UTF8ToString(scene), UTF8ToString(ev)); },
  wl_page_frame: function (updateMs, drawMs) { WL.page.frame(updateMs, drawMs); },
  wl_page_content: function (w, h, scale, x, y) { WL.page.setContentArea(w, h, scale, x, y); },
  wl_page_transitioning: function (on) { WL.page.transitioning(on !== 0); },
  wl_page_loading: function () { return WL.loading; },
  wl_page_shot: function (name) { WL.page.shot(UTF8ToString(name)); },
  wl_page_script_done: function () { WL.emit('scriptdone'); },
  wl_page_advert: function (phase, kind) { WL.emit('advert', UTF8ToString(phase), UTF8ToString(kind)); },
  wl_page_fatal: function (why) { WL.page.fatal(UTF8ToString(why)); },
  wl_page_param__deps: ['$wlString'],
  wl_page_param: function (name) {
    var v = new URLSearchParams(location.search).get(UTF8ToString(name));
    return wlString(v === null ? '' : v);
  },
  wl_page_origin__deps: ['$wlString'],
  wl_page_origin: function () { return wlString(location.origin + location.pathname.replace(/[^/]*$/, '')); },
});
