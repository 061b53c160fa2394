// Start: the resource folder's index, the data files the program reads at start (vocabulary lists, seed
// files, the bitmap font's layout) and the saved documents folder, all before main() runs; fonts, pictures
// and sounds come when the program asks for them.
WL.isDataFile = function (path) { return !/\.(png|jpe?g|gif|webp|mp3|ogg|wav|ttf|otf|woff2?)$/i.test(path); };

WL.boot = function () {
  WL.gl.canvas = document.getElementById('wordlark-canvas');
  WL.page.init();
  WL.gl.fitCanvas();
  WL.audio.init();
  WL.phone.init();
  // The index and the data files are asked again of the server each visit (a 304 when unchanged), so a
  // new build never starts with an older build's index. Offline, the service worker answers from the
  // build's cache.
  return WL.offline.start().then(function () {
    return fetch('resources.json', { cache: 'no-cache' });
  }).then(function (r) {
    if (!r.ok) throw new Error('resources.json: HTTP ' + r.status);
    return r.json();
  }).then(function (index) {
    WL.manifest = index.files || {};
    WL.page.hooks.build = index.build || '';
    var data = Object.keys(WL.manifest).filter(WL.isDataFile);
    return Promise.all([
      Promise.all(data.map(function (path) {
        return WL.fetchBytes(WL.assetUrl(path), { cache: 'no-cache' }).then(function (bytes) {
          WL.mkdirs('/resources/' + path);
          FS.writeFile('/resources/' + path, bytes);
        });
      })),
      WL.files.mount(),
    ]);
  }).then(function () {
    WL.input.init();
    document.addEventListener('visibilitychange', WL.page.visibility);
    window.addEventListener('pagehide', function () { WL.files.flush(); });
    window.addEventListener('resize', function () {
      if (WL.gl.fitCanvas()) _wl_on_resize(WL.gl.canvas.width, WL.gl.canvas.height);
    });
  });
};

Module.preRun = (Module.preRun || []).concat([function () {
  addRunDependency('wordlark-boot');
  WL.boot().then(function () {
    removeRunDependency('wordlark-boot');
  }, function (e) {
    WL.page.fatal(e && e.message ? e.message : String(e));
  });
}]);
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };
