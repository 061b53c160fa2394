// Start: the resource folder's index, the data files the program reads at start (vocabulary lists, seed
// files, the bitmap font's layout) and the saved documents folder, all before main() runs; fonts, pictures
// and sounds come when the program asks for them.
// The licence notices are for people and never read by the program.
WL.isDataFile = function (path) {
  return !/\.(png|jpe?g|gif|webp|mp3|aac|m4a|ogg|wav|ttf|otf|woff2?)$/i.test(path) && path !== 'LICENSES';
};

// The index and the data files are asked again of the server each visit (a 304 when unchanged), so a new
// build never starts with an older build's index. Offline, the service worker answers from the build's
// cache. They are fetched as soon as this script runs, beside the program's own download (which the
// page preloads): the program's start, preRun, comes only once the program has arrived.
WL.fetchStartFiles = function () {
  return WL.offline.start().then(function () {
    return fetch('resources.json', { cache: 'no-cache' });
  }).then(function (r) {
    if (!r.ok) throw new Error('resources.json: HTTP ' + r.status);
    return r.json();
  }).then(function (index) {
    var data = Object.keys(index.files || {}).filter(WL.isDataFile);
    return Promise.all(data.map(function (path) {
      return WL.fetchBytes(WL.assetUrl(path), { cache: 'no-cache' }).then(function (bytes) { return [path, bytes]; });
    })).then(function (files) { return { index: index, files: files }; });
  });
};

// A task boundary: the start is cut into steps short enough for the page to stay responsive on a slow
// phone (each step its own task, so none blocks input for long).
WL.nextTask = function (value) {
  return new Promise(function (resolve) { setTimeout(function () { resolve(value); }, 0); });
};

// Waits (a second at most) while the browser compiles the shaders in the background.
WL.glCompiled = function () {
  var end = performance.now() + 1000;
  return new Promise(function (resolve) {
    (function poll() {
      if (WL.gl.compiled() || performance.now() > end) resolve();
      else setTimeout(poll, 8);
    })();
  });
};

// What the fetches brought goes into the file system once it exists, beside the saved documents folder.
WL.boot = function (startFiles) {
  WL.gl.canvas = WL.element('canvas');
  WL.gl.fitCanvas();
  return WL.nextTask().then(function () {
    // Its shaders compile now rather than inside the program's start, in the background where they can.
    WL.gl.compile();
    return WL.glCompiled();
  }).then(function () {
    WL.gl.init();
    return WL.nextTask();
  }).then(function () {
    WL.audio.init();
    WL.phone.init();
    WL.back.init();
    WL.upright.init();
    WL.storage.init();
    return WL.nextTask();
  }).then(function () {
    return Promise.all([
      startFiles.then(WL.nextTask).then(function (got) {
        WL.manifest = got.index.files || {};
        WL.emit('build', got.index.build || '');
        got.files.forEach(function (file) {
          WL.mkdirs('/resources/' + file[0]);
          FS.writeFile('/resources/' + file[0], file[1]);
        });
      }),
      WL.files.mount(),
    ]);
  }).then(WL.nextTask).then(function () {
    WL.input.init();
    document.addEventListener('visibilitychange', WL.page.visibility);
    window.addEventListener('pagehide', function () { WL.files.flush(); });
    window.addEventListener('resize', function () {
      if (!WL.gl.fitCanvas()) return;
      var s = WL.gl.safe;
      _wl_on_resize(WL.gl.canvas.width, WL.gl.canvas.height, s[0], s[1], s[2], s[3]);
    });
  });
};

WL.startFiles = WL.fetchStartFiles();
WL.text.preloadInterfaceFace();
// A failure is reported by the start below, once the page can show it; not as an unhandled rejection.
WL.startFiles.catch(function () {});

Module.preRun = (Module.preRun || []).concat([function () {
  addRunDependency('engine-boot');
  WL.boot(WL.startFiles).then(function () {
    removeRunDependency('engine-boot');
  }, function (e) {
    WL.page.fatal(e && e.message ? e.message : String(e));
  });
}]);
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };
