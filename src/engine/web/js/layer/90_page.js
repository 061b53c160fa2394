// The page: console lines, scene events, frame timings, and the test hooks in `window.wordlark`, the one
// object a test reads and drives:
//
//   ready          true once the first scene (the main menu) has shown and a frame was drawn after it
//                  with every picture and face it asked for (sounds may still arrive); readyAt: when, in ms from the navigation's start
//   frames         frames drawn so far
//   scene          the scene shown last ("show did"); transitioning: true while a screen transition runs
//   scenes         every scene event, [scene, event]
//   content        the logical screen and its letterbox on the canvas:
//                  {width, height, scale, offsetX, offsetY} (scale and offsets in canvas pixels)
//   toPage(x, y)   content units to page (CSS) coordinates, for taps
//   sounds         every sound played, oldest first: {t, file, channel, loops, fadeInMs} (t: performance.now())
//   console        every console line
//   pending()      pictures, sounds and fonts still loading
//   timings        the latest frames' {scene, update, draw} in ms (at most TIMINGS_KEPT); clearTimings()
//   screenshot()   draws a frame now and returns the canvas as a PNG data URL
//   saved()        a promise that resolves (with `saves`) once every change of the documents folder is
//                  in IndexedDB; saves: write-throughs done so far
//   paused         true while the page is hidden or the phone is sideways (frame loop and sound held)
//   sideways       true while a phone held sideways shows the picture asking to turn it upright
//   adverts        every advert event, [phase, kind] (["shown", "interstitial"], ["closed", "interstitial"])
//   persistAsked   why persistent storage was asked for so far ("saved", "installed"); persistent: granted
//   backs          the browser's Backs handed to the program so far (92_back.js keeps the history entry)
//   build          the build's content hash (resources.json: the page, the program and the resource folder)
//   shots, scriptDone  with a driving script in the address (?script=TEXT&seed=N, the program's script
//                  language on a virtual clock that holds while anything loads): each `shot NAME.png` as a
//                  PNG data URL under "NAME.png", and true once the script has run to its end
WL.page = {
  TIMINGS_KEPT: 2000,
  hooks: null,
  menuShown: false,

  init: function () {
    var h = {
      ready: false, frames: 0, scene: '', transitioning: false, scenes: [], sounds: WL.audio.played, console: [],
      timings: [], paused: false, sideways: false, saves: 0, persistAsked: [], persistent: false, shots: {}, scriptDone: false, adverts: [], backs: 0,
      content: { width: 320, height: 512, scale: 1, offsetX: 0, offsetY: 0 },
      pending: function () { return WL.loading; },
      clearTimings: function () { h.timings.length = 0; },
      toPage: function (x, y) { return WL.page.toPage(x, y); },
      screenshot: function () {
        _wl_on_draw();
        return WL.gl.canvas.toDataURL('image/png');
      },
      saved: function () { return WL.files.settled().then(function () { return WL.files.saves; }); },
    };
    WL.page.hooks = h;
    window.wordlark = h;
  },

  console: function (line) {
    if (WL.page.hooks) WL.page.hooks.console.push(line);
    console.log(line);
  },
  scene: function (scene, ev) {
    var h = WL.page.hooks;
    h.scenes.push([scene, ev]);
    if (ev === 'show did') {
      h.scene = scene;
      WL.page.menuShown = true;
    }
  },
  frame: function (updateMs, drawMs) {
    var h = WL.page.hooks;
    // Held before the program ran (a phone sideways at start): held from its first frame.
    if (WL.page.heldAtStart) {
      WL.page.heldAtStart = false;
      WL.page.visibility();
    }
    h.frames++;
    h.content = WL.page.content();
    h.saves = WL.files.saves;
    if (h.timings.length >= WL.page.TIMINGS_KEPT) h.timings.splice(0, WL.page.TIMINGS_KEPT / 2);
    h.timings.push({ scene: h.scene, update: updateMs, draw: drawMs });
    WL.back.sync();
    if (!h.ready) WL.page.progress();
    // The first menu frame: every picture and face of the menu drawn; its music starts when it arrives.
    if (!h.ready && WL.page.menuShown && WL.loading === WL.heard) {
      h.ready = true;
      h.readyAt = performance.now();
      var splash = document.getElementById('wordlark-loading');
      if (splash) splash.hidden = true;
      WL.page.firstFrameDone();
      WL.offline.register();
    }
  },
  // Resolves once the first menu frame is drawn: what that frame does not need (the sounds, the music
  // above all) is fetched after it, so the pictures and faces have the network to themselves.
  firstFrame: null,
  firstFrameDone: null,

  // The splash's bar: the share of the loads asked for so far that are done.
  progress: function () {
    var bar = document.querySelector('#wordlark-loading progress');
    if (bar) bar.value = WL.loaded / Math.max(1, WL.loaded + WL.loading - WL.heard);
  },

  // Mirrors the program's letterbox (the same rule as its content area).
  content: function () {
    var c = WL.gl.canvas, size = WL.page.contentSize;
    var scale = Math.min(c.width / size[0], c.height / size[1]);
    return { width: size[0], height: size[1], scale: scale, offsetX: (c.width - size[0] * scale) / 2,
             offsetY: (c.height - size[1] * scale) / 2 };
  },
  toPage: function (x, y) {
    var c = WL.gl.canvas, r = c.getBoundingClientRect(), a = WL.page.content();
    return { x: r.left + (a.offsetX + x * a.scale) * r.width / c.width,
             y: r.top + (a.offsetY + y * a.scale) * r.height / c.height };
  },
  contentSize: [320, 512],
  setContentSize: function (w, h) {
    WL.page.contentSize = [w, h];
    WL.page.hooks.content = WL.page.content();
  },

  // The game runs while the page is shown and the phone is upright (97_upright.js); otherwise its clock,
  // frames and sound are held.
  visibility: function () {
    var running = document.visibilityState !== 'hidden' && !WL.upright.sideways;
    if (WL.page.hooks) {
      WL.page.hooks.paused = !running;
      WL.page.hooks.sideways = WL.upright.sideways;
    }
    WL.page.heldAtStart = !running;
    if (typeof _wl_on_visibility === 'function') _wl_on_visibility(running ? 1 : 0);
  },

  fatal: function (what) {
    var el = document.getElementById('wordlark-loading');
    if (el) el.textContent = 'Wordlark cannot start: ' + what;
    WL.page.console('cannot start: ' + what);
  },
};
WL.page.firstFrame = new Promise(function (resolve) { WL.page.firstFrameDone = resolve; });
