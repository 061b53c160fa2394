// Back: the browser's Back (a phone's back key or gesture, the toolbar's button) does what the home button
// of the screen shown does. While that screen takes Back (the program says so through
// wl_system_back_taken), the page keeps one history entry of its own above the page's entry: Back leaves
// that entry, the program is told (wl_on_back), and at the end of the next frame the entry is put back if
// the screen shown then still takes Back. Where the screen does not take it (a first screen) there is no
// entry of ours, so Back leaves the page as on any other page.
//
// The entry is pushed at the end of a frame, never from a timer of its own: a browser lets Back skip the
// entries a page adds without the user's doing, and every screen that takes Back was reached by a touch.
WL.back = {
  taken: false,     // the program's latest answer
  ours: false,      // our entry is the one shown
  leaving: false,   // our own step back off our entry (nothing to tell the program)

  // Ours: an entry whose state has the page's key (WL.settings.historyKey) with our value (backEntry).
  isOurs: function (state) { return !!state && state[WL.settings.historyKey] === WL.settings.backEntry; },

  init: function () {
    // A reload keeps the history: the page may start on an entry of ours, which its first screen does not want.
    WL.back.ours = WL.back.isOurs(history.state);
    window.addEventListener('popstate', WL.back.popped);
  },

  popped: function (e) {
    if (WL.back.isOurs(e.state)) {
      // Forward onto our entry again.
      WL.back.ours = true;
      return;
    }
    WL.back.ours = false;
    if (WL.back.leaving) {
      WL.back.leaving = false;
      return;
    }
    WL.emit('back');
    _wl_on_back();
  },

  // The program's answer for the screen shown now.
  set: function (taken) { WL.back.taken = taken; },

  // At the end of every frame: our entry is there exactly while the screen takes Back.
  sync: function () {
    if (WL.back.leaving) return;
    if (WL.back.taken && !WL.back.ours) {
      var state = {};
      state[WL.settings.historyKey] = WL.settings.backEntry;
      history.pushState(state, '');
      WL.back.ours = true;
    } else if (!WL.back.taken && WL.back.ours) {
      WL.back.leaving = true;
      history.back();
    }
  },
};
