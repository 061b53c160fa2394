// The documents folder in IndexedDB through the toolchain's IDBFS. Every change under it marks the
// folder; at the end of the frame that changed it, the change is written through in one IndexedDB
// transaction, so a reload or a killed tab finds the old files or the new ones, never a mix. Only one
// write-through runs at a time; changes made meanwhile go in the next.
//
// A browser may clear a site's storage when it runs short of room (or, in Safari, after a week without a
// visit), so the page asks for persistent storage: once a saved document is saved again (a file of the
// documents folder written over, not the seed files copied in at a first start), and when the app is
// installed or started from the home screen. A refusal is said once; so is a full store, whose changes
// stay in memory and are tried again, while IndexedDB keeps the last whole write-through.
WL.files = {
  root: '',  // WL.settings.filesRoot, from the mount on
  dirty: false,
  syncing: false,
  saves: 0,
  waiters: [],
  retryMs: 0,
  retrying: false,
  MAX_RETRY_MS: 60000,

  mount: function () {
    WL.files.root = WL.settings.filesRoot;
    WL.mkdirs(WL.files.root + '/x');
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
    // A file of the documents folder written over: a record saved again.
    var rename = FS.rename;
    FS.rename = function (from, to) {
      if (typeof to === 'string' && to.indexOf(WL.files.root + '/') === 0) {
        try { FS.stat(to); WL.files.rewritten = true; } catch (e) { /* a new file */ }
      }
      return rename.apply(FS, arguments);
    };
    watch('rename', function (a) { return [a[0], a[1]]; });
    ['unlink', 'rmdir', 'mkdir', 'truncate', 'chmod'].forEach(function (name) {
      watch(name, function (a) { return [a[0]]; });
    });
    WL.files.answerAborts();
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
        if (!WL.files.retryMs) WL.page.console(WL.files.isFull(err)
          ? 'the browser\'s storage is full: the documents folder is kept in memory and saved once there is room'
          : 'cannot save the documents folder: ' + err);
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
      if (WL.files.rewritten) WL.storage.keep('saved');
      if (WL.files.dirty) return WL.files.flush();
      var w = WL.files.waiters;
      WL.files.waiters = [];
      w.forEach(function (fn) { fn(); });
    });
  },
  rewritten: false,
  // This toolchain's IDBFS never answers a write-through whose transaction aborts (the store is full, or
  // the browser ends it): its error handlers lose the error and nothing listens for the abort. The abort
  // is heard here and handed on as the write-through's error, so the changes are kept and tried again.
  answerAborts: function () {
    var reconcile = IDBFS.reconcile;
    IDBFS.reconcile = function (src, dst, callback) {
      var answered = false;
      var once = function (err) {
        if (answered) return;
        answered = true;
        callback(err);
      };
      var db = src.type === 'remote' ? src.db : dst.db;
      if (db) {
        db.transaction = function () {
          var tx = IDBDatabase.prototype.transaction.apply(db, arguments);
          tx.addEventListener('abort', function () { once(tx.error || new Error('the write-through was aborted')); });
          return tx;
        };
      }
      try {
        return reconcile.call(IDBFS, src, dst, once);
      } finally {
        if (db) delete db.transaction;
      }
    };
  },
  isFull: function (err) {
    var name = err && (err.name || (err.target && err.target.error && err.target.error.name));
    return name === 'QuotaExceededError' || /quota/i.test(String(err && err.message || err));
  },
  // A file of the program handed to the user as a download (a link the page clicks); false when it cannot
  // be read. The last one is kept in `offered`.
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

// Persistent storage for the documents folder (see WL.files): asked at most once a visit for each reason,
// a refusal said once.
WL.storage = {
  asked: {},
  refused: false,

  init: function () {
    window.addEventListener('appinstalled', function () { WL.storage.keep('installed'); });
    var standalone = navigator.standalone === true ||
                     (window.matchMedia && window.matchMedia('(display-mode: standalone)').matches);
    if (standalone) WL.storage.keep('installed');
  },

  keep: function (why) {
    var s = navigator.storage;
    if (WL.storage.asked[why] || !s || !s.persist) return;
    WL.storage.asked[why] = true;
    WL.emit('persist', why);
    var check = s.persisted ? s.persisted() : Promise.resolve(false);
    check.then(function (already) { return already || s.persist(); }).then(function (granted) {
      WL.emit('persistent', !!granted);
      if (granted || WL.storage.refused) return;
      WL.storage.refused = true;
      WL.page.console('the browser did not grant persistent storage: it may clear the saved documents when it ' +
                      'runs short of room (installing the app to the home screen keeps it)');
    }, function (e) {
      WL.page.console('cannot ask for persistent storage: ' + (e && e.message ? e.message : e));
    });
  },
};
