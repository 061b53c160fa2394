// The documents folder in IndexedDB through the toolchain's IDBFS. Every change under it marks the
// folder; at the end of the frame that changed it, the change is written through in one IndexedDB
// transaction, so a reload or a killed tab finds the old files or the new ones, never a mix. Only one
// write-through runs at a time; changes made meanwhile go in the next.
WL.files = {
  root: '/wordlark',
  dirty: false,
  syncing: false,
  saves: 0,
  waiters: [],
  retryMs: 0,
  retrying: false,
  MAX_RETRY_MS: 60000,

  mount: function () {
    WL.mkdirs(WL.files.root + '/x');
    WL.mkdirs('/tmp/wordlark/x');
    // Every change goes through these calls of the toolchain's file system: each marks what it touched.
    var mark = function (path) {
      if (typeof path !== 'string') return;
      if (path.indexOf(WL.files.root + '/') === 0) WL.files.dirty = true;
      delete WL.pictures.made[path];
    };
    var watch = function (name, pathsOf) {
      var original = FS[name];
      FS[name] = function () {
        var result = original.apply(FS, arguments);
        pathsOf(arguments).forEach(mark);
        return result;
      };
    };
    watch('write', function (a) { return [a[0] && a[0].path]; });
    watch('rename', function (a) { return [a[0], a[1]]; });
    ['unlink', 'rmdir', 'mkdir', 'truncate', 'chmod'].forEach(function (name) {
      watch(name, function (a) { return [a[0]]; });
    });
    return new Promise(function (ok) {
      try {
        FS.mount(IDBFS, {}, WL.files.root);
      } catch (e) {
        WL.page.console('the documents folder is kept for this visit only: ' + e);
        return ok();
      }
      FS.syncfs(true, function (err) {
        if (err) WL.page.console('cannot read the saved documents: ' + err);
        ok();
      });
    });
  },

  flush: function () {
    if (!WL.files.dirty || WL.files.syncing || WL.files.retrying) return;
    WL.files.dirty = false;
    WL.files.syncing = true;
    FS.syncfs(false, function (err) {
      WL.files.syncing = false;
      if (err) {
        // Kept in memory and tried again later, less and less often (a full or locked store may clear);
        // said once until a save goes through again.
        if (!WL.files.retryMs) WL.page.console('cannot save the documents folder: ' + err);
        WL.files.retryMs = Math.min(WL.files.MAX_RETRY_MS, (WL.files.retryMs || 500) * 2);
        WL.files.dirty = true;
        WL.files.retrying = true;
        setTimeout(function () {
          WL.files.retrying = false;
          WL.files.flush();
        }, WL.files.retryMs);
        return;
      }
      WL.files.retryMs = 0;
      WL.files.saves++;
      if (WL.files.dirty) return WL.files.flush();
      var w = WL.files.waiters;
      WL.files.waiters = [];
      w.forEach(function (fn) { fn(); });
    });
  },
  // A file of the program handed to the user as a download (a link the page clicks); false when it cannot
  // be read. The page's test hooks see the last one in `offered`.
  offered: null,
  offer: function (path, name) {
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      WL.page.console('cannot offer ' + path + ': ' + e);
      return false;
    }
    WL.files.offered = { name: name, size: bytes.length };
    if (typeof document === 'undefined' || typeof URL === 'undefined' || !URL.createObjectURL) return true;
    var url = URL.createObjectURL(new Blob([bytes], { type: 'application/json' }));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    return true;
  },
  // Resolves when every change so far is in IndexedDB.
  settled: function () {
    if (!WL.files.dirty && !WL.files.syncing) return Promise.resolve();
    WL.files.flush();
    return new Promise(function (ok) { WL.files.waiters.push(ok); });
  },
};
