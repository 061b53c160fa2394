// The test hooks in `window.wordlark`, the one object a test reads and drives, fed by what the engine's
// layer tells (WL.on):
//
//   ready          true once the first scene (the main menu) has shown and a frame was drawn after it
//                  with every picture and face it asked for (sounds may still arrive); readyAt: when, in ms
//                  from the navigation's start. The page starts then (WL.page.start).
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
//   backs          the browser's Backs handed to the program so far
//   build          the build's content hash (resources.json: the page, the program and the resource folder)
//   shots, scriptDone  with a driving script in the address (?script=TEXT&seed=N, the program's script
//                  language on a virtual clock that holds while anything loads): each `shot NAME.png` as a
//                  PNG data URL under "NAME.png", and true once the script has run to its end
(function () {
  var TIMINGS_KEPT = 2000;
  var menuShown = false;
  var h = {
    ready: false, frames: 0, scene: '', transitioning: false, scenes: [], sounds: WL.audio.played, console: [],
    timings: [], paused: false, sideways: false, saves: 0, persistAsked: [], persistent: false, shots: {},
    scriptDone: false, adverts: [], backs: 0, build: '',
    content: { width: 320, height: 512, scale: 1, offsetX: 0, offsetY: 0 },
    pending: function () { return WL.loading; },
    clearTimings: function () { h.timings.length = 0; },
    toPage: function (x, y) { return WL.page.toPage(x, y); },
    screenshot: function () { return WL.page.screenshot(); },
    saved: function () { return WL.files.settled().then(function () { return WL.files.saves; }); },
  };
  window.wordlark = h;

  WL.on('console', function (line) { h.console.push(line); });
  WL.on('scene', function (scene, ev) {
    h.scenes.push([scene, ev]);
    if (ev === 'show did') {
      h.scene = scene;
      menuShown = true;  // the app's first scene is the main menu
    }
  });
  WL.on('transitioning', function (on) { h.transitioning = on; });
  WL.on('frame', function (f) {
    h.frames++;
    h.content = WL.page.content();
    h.saves = WL.files.saves;
    if (h.timings.length >= TIMINGS_KEPT) h.timings.splice(0, TIMINGS_KEPT / 2);
    h.timings.push({ scene: h.scene, update: f.update, draw: f.draw });
    // The first menu frame: every picture and face of the menu drawn; its music starts when it arrives.
    if (!h.ready && menuShown && f.complete) {
      h.ready = true;
      h.readyAt = performance.now();
      WL.page.start();
    }
  });
  WL.on('content', function (area) { h.content = area; });
  WL.on('visibility', function (v) {
    h.paused = !v.running;
    h.sideways = v.sideways;
  });
  WL.on('back', function () { h.backs++; });
  WL.on('persist', function (why) { h.persistAsked.push(why); });
  WL.on('persistent', function (granted) { h.persistent = granted; });
  WL.on('build', function (hash) { h.build = hash; });
  WL.on('advert', function (phase, kind) { h.adverts.push([phase, kind]); });
  WL.on('shot', function (name, png) { h.shots[name] = png; });
  WL.on('scriptdone', function () { h.scriptDone = true; });
})();
