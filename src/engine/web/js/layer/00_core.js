// The web backend's JavaScript layer: one global `WL` with a part per port (gl, text, pictures, audio,
// http, input, files, camera, system) and the page's own part (page: test hooks, boot). These files are
// put in front of the compiled program, so they share its scope (Module, FS, HEAP*).
var WL = {
  // Where the resource folder is served, relative to the page.
  assetBase: 'assets/',
  // The resource folder's index, "resources.json": path -> [bytes, pixel width, pixel height].
  manifest: {},
  // Loads in flight (pictures, sounds, fonts); the test hooks wait for 0. `loaded`: those done so far;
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
