// Offline: the page's service worker (WL.settings.workerScript) keeps the whole build in one cache named by
// its content hash. Two moments matter to the page:
//   - at start, before anything is loaded: a new build that finished installing while an older page ran
//     takes over, and the page starts again from it (so no page ever mixes two builds);
//   - once the page has started (WL.page.start): the worker is registered, and a first visit's install
//     then fetches the rest of the build in the background while the program runs.
// Where the browser offers no service worker (no secure context: a phone on the computer's plain-http
// LAN address), the page works as before, online only, and says so once on the console.
WL.offline = {
  registered: false,

  supported: function () { return 'serviceWorker' in navigator && window.isSecureContext; },

  // Resolves when the program may start; never resolves when the page is about to start again.
  start: function () {
    if (!WL.offline.supported()) return Promise.resolve();
    var sw = navigator.serviceWorker;
    return sw.getRegistration().then(function (reg) {
      if (!reg || !reg.waiting || !sw.controller) return;
      return new Promise(function () {
        sw.addEventListener('controllerchange', function () { location.reload(); });
        reg.waiting.postMessage(WL.settings.activateMessage);
      });
    }, function () { /* no registration to read: start as it is */ });
  },

  register: function () {
    if (WL.offline.registered) return;
    WL.offline.registered = true;
    if (!WL.offline.supported()) {
      WL.page.console('offline play needs a secure address (https, or localhost): this visit is online only');
      return;
    }
    navigator.serviceWorker.register(WL.settings.workerScript).catch(function (e) {
      WL.page.console('offline play is not available: ' + (e && e.message ? e.message : e));
    });
  },
};
