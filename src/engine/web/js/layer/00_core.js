// The web backend's JavaScript layer: one global `WL` with a part per port (gl, text, pictures, audio,
// http, input, files, camera, system) and the page's own part (page, back, offline, upright, boot). These
// files are put in front of the compiled program, so they share its scope (Module, FS, HEAP*); the page's
// own scripts come after them, name the page's elements through WL.configure and listen through WL.on.
var WL = {
  // What belongs to the page that carries the program, with neutral defaults; WL.configure sets them
  // before the program starts (its scripts run before preRun, where the layer first reads them).
  settings: {
    canvas: 'engine-canvas',         // the <canvas> the frames are drawn on
    loading: 'engine-loading',       // shown until the page starts (hidden then); its <progress> filled
    textField: 'engine-text',        // the <input> a phone's keyboard comes up for
    camera: 'engine-camera',         // the webcam panel: a <video> and buttons data-act=take, file, cancel
    upright: 'engine-upright',       // the picture shown while a phone is held sideways (97_upright.js)
    uprightPicture: null,            // function () -> that element, made the first time it is needed
    filesRoot: '/engine',            // the folder kept in IndexedDB (the documents folder lies inside it)
    historyKey: 'engine',            // the property of the history entries the page adds for Back
    backEntry: 'engine-back',        //   and its value
    activateMessage: 'engine-activate',  // what a waiting service worker is sent to take over
    workerScript: 'sw.js',
    name: '',                        // the program's name, for the line shown when it cannot start
    deviceName: '',                  // reported as the device's name ('' leaves the program's own)
  },
  configure: function (values) {
    Object.keys(values).forEach(function (key) {
      if (!(key in WL.settings)) throw new Error('WL.configure: no setting "' + key + '"');
      WL.settings[key] = values[key];
    });
  },
  element: function (setting) { return document.getElementById(WL.settings[setting]); },

  // What happens on the page, for whoever listens: WL.on(name, fn) calls fn(args...) for every
  // WL.emit(name, args...). A listener that throws is reported and the others still hear the event.
  //   console (line)            a console line of the program or the layer
  //   scene (scene, ev)         a scene event: "create", "show will", "show did", "hide will", ...
  //   frame ({update, draw, complete})  a frame drawn: its step and draw in ms; complete: every picture
  //                             and face it asked for was there (sounds may still be arriving)
  //   transitioning (on)        after every step: whether a screen transition runs
  //   progress (share)          before the page starts: the share of the loads asked for that are done
  //   content (area)            the logical screen and its letterbox changed (WL.page.content())
  //   visibility ({running, sideways})  the game runs or is held (hidden page, phone sideways)
  //   started ()                the page started (WL.page.start): the loading element is gone
  //   back ()                   the browser's Back was handed to the program
  //   persist (why), persistent (granted)  persistent storage asked for, and the browser's answer
  //   build (hash)              the build's content hash, from the resource folder's index
  //   advert (phase, kind), shot (name, pngDataUrl), scriptdone ()  from the program
  listeners: {},
  on: function (name, fn) {
    (WL.listeners[name] = WL.listeners[name] || []).push(fn);
  },
  emit: function (name) {
    var fns = WL.listeners[name];
    if (!fns) return;
    var args = Array.prototype.slice.call(arguments, 1);
    fns.forEach(function (fn) {
      try { fn.apply(null, args); } catch (e) { console.error('a listener of "' + name + '" failed: ' + e); }
    });
  },

  // Where the resource folder is served, relative to the page.
  assetBase: 'assets/',
  // The resource folder's index, "resources.json": path -> [bytes, pixel width, pixel height].
  manifest: {},
  // Loads in flight (pictures, sounds, fonts); a page's waits read it. `loaded`: those done so far;
  // `heard`: the sounds among those in flight (a frame can be drawn without them).
  loading: 0,
  loaded: 0,
  heard: 0,

  assetUrl: function (path) {
    return WL.assetBase + path.split('/').map(encodeURIComponent).join('/');
  },
  // Counts a load in flight until `promise` settles; `sound`: one that nothing drawn waits for.
  track: function (promise, sound) {
    WL.loading++;
    if (sound) WL.heard++;
    return promise.finally(function () {
      WL.loading--;
      WL.loaded++;
      if (sound) WL.heard--;
    });
  },
  fetchBytes: function (url, init) {
    return fetch(url, init).then(function (r) {
      if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(function (b) { return new Uint8Array(b); });
  },
  // Makes every folder of an absolute path's parent.
  mkdirs: function (path) {
    var parts = path.split('/').slice(1, -1), at = '';
    parts.forEach(function (p) {
      at += '/' + p;
      try { FS.mkdir(at); } catch (e) { /* exists */ }
    });
  },
  readFile: function (path) {
    try { return FS.readFile(path); } catch (e) { return null; }
  },
  // Writes a whole file atomically: a temporary file beside it, renamed over it.
  writeFileAtomic: function (path, bytes) {
    var tmp = path + '.tmp-web';
    try {
      WL.mkdirs(path);
      FS.writeFile(tmp, bytes);
      FS.rename(tmp, path);
      return true;
    } catch (e) {
      try { FS.unlink(tmp); } catch (e2) { /* gone */ }
      WL.page.console('cannot write ' + path + ': ' + e);
      return false;
    }
  },
  dataUrlBytes: function (url) {
    var b64 = url.slice(url.indexOf(',') + 1), bin = atob(b64), out = new Uint8Array(bin.length);
    for (var i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
    return out;
  },
  // Copies a string into the program's memory for one call.
  withCString: function (text, fn) {
    if (text === null || text === undefined) return fn(0);
    var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
    stringToUTF8(text, p, n);
    try { return fn(p); } finally { _free(p); }
  },
};
