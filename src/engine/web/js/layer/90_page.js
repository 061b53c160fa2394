// The page: console lines, scene events, frame timings and the letterbox, told to whoever listens
// (WL.on, 00_core.js), and the page's start. The page's own scripts decide when the program has started
// (its first screen drawn whole, say) and call WL.page.start(): the loading element goes, the sounds held
// back until then are fetched, and the offline worker is registered.
WL.page = {
  started: false,
  heldAtStart: false,

  console: function (line) {
    WL.emit('console', line);
    console.log(line);
  },
  scene: function (scene, ev) { WL.emit('scene', scene, ev); },
  transitioning: function (on) { WL.emit('transitioning', on); },
  frame: function (updateMs, drawMs) {
    // Held before the program ran (a phone sideways at start): held from its first frame.
    if (WL.page.heldAtStart) {
      WL.page.heldAtStart = false;
      WL.page.visibility();
    }
    WL.back.sync();
    if (!WL.page.started) WL.page.progress();
    WL.emit('frame', { update: updateMs, draw: drawMs, complete: WL.loading === WL.heard });
  },

  // The program has started: what its first frames did not need (the sounds, the music above all) is
  // fetched from now on, so the pictures and faces had the network to themselves.
  start: function () {
    if (WL.page.started) return;
    WL.page.started = true;
    var splash = WL.element('loading');
    if (splash) splash.hidden = true;
    WL.page.firstFrameDone();
    WL.offline.register();
    WL.emit('started');
  },
  firstFrame: null,
  firstFrameDone: null,

  // The loading element's bar: the share of the loads asked for so far that are done.
  progress: function () {
    var share = WL.loaded / Math.max(1, WL.loaded + WL.loading - WL.heard);
    var splash = WL.element('loading'), bar = splash && splash.querySelector('progress');
    if (bar) bar.value = share;
    WL.emit('progress', share);
  },

  // The program's content area as it last said: units, and scale and offsets in canvas pixels.
  content: function () { return WL.page.area; },
  toPage: function (x, y) {
    var c = WL.gl.canvas, r = c.getBoundingClientRect(), a = WL.page.content();
    return { x: r.left + (a.offsetX + x * a.scale) * r.width / c.width,
             y: r.top + (a.offsetY + y * a.scale) * r.height / c.height };
  },
  area: { width: 320, height: 512, scale: 1, offsetX: 0, offsetY: 0 },
  setContentArea: function (w, h, scale, x, y) {
    WL.page.area = { width: w, height: h, scale: scale, offsetX: x, offsetY: y };
    WL.emit('content', WL.page.content());
  },

  // Draws a frame now and returns the canvas as a PNG data URL.
  screenshot: function () {
    _wl_on_draw();
    return WL.gl.canvas.toDataURL('image/png');
  },
  shot: function (name) { WL.emit('shot', name, WL.gl.canvas.toDataURL('image/png')); },

  // The game runs while the page is shown and the phone is upright (97_upright.js); otherwise its clock,
  // frames and sound are held.
  visibility: function () {
    var running = document.visibilityState !== 'hidden' && !WL.upright.sideways;
    WL.emit('visibility', { running: running, sideways: WL.upright.sideways });
    WL.page.heldAtStart = !running;
    if (typeof _wl_on_visibility === 'function') _wl_on_visibility(running ? 1 : 0);
  },

  fatal: function (what) {
    var el = WL.element('loading'), name = WL.settings.name;
    if (el) el.textContent = (name ? name + ' cannot start: ' : 'cannot start: ') + what;
    WL.page.console('cannot start: ' + what);
  },
};
WL.page.firstFrame = new Promise(function (resolve) { WL.page.firstFrameDone = resolve; });
