// A phone's ways: portrait where the browser lets a page lock it (fullscreen, or started from the home
// screen; elsewhere the content stays letterboxed in whatever shape the screen has), and sound that comes
// back after a phone call or a switch to another app. The browser suspends (or on some phones
// "interrupts") the audio context then and does not always resume it by itself; any later touch, key,
// focus or showing of the page resumes it, unless the page itself holds the sound (hidden).
WL.phone = {
  init: function () {
    var resume = function () { WL.phone.resumeAudio(); };
    ['pointerdown', 'touchend', 'keydown'].forEach(function (t) {
      window.addEventListener(t, resume, { capture: true, passive: true });
    });
    window.addEventListener('focus', resume);
    window.addEventListener('pageshow', resume);
    document.addEventListener('visibilitychange', resume);
    WL.audio.made.then(function (ctx) { if (ctx) ctx.addEventListener('statechange', resume); });
    WL.phone.lockPortrait();
    document.addEventListener('fullscreenchange', WL.phone.lockPortrait);
  },

  resumeAudio: function () {
    var ctx = WL.audio.ctx;
    if (!ctx || !WL.audio.unlocked || WL.audio.held || document.visibilityState === 'hidden') return;
    WL.audio.start();  // not allowed yet: said once, and the next touch tries again
  },

  lockPortrait: function () {
    var o = screen.orientation;
    if (!o || !o.lock) return;
    o.lock('portrait').catch(function () { /* a browser tab: letterboxed instead */ });
  },
};
