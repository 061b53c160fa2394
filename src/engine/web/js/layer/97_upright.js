// Sideways: the game is a portrait game. A phone held sideways (its screen in landscape, and its short side
// under TABLET_SIDE) would show it as a strip a quarter of the screen wide with keys too small for a
// finger, so the page pauses the game (clock, frames, music and sounds, as for a hidden page) behind a
// picture asking for the phone to be turned upright, and goes on where it was once it is. A tablet keeps
// the game letterboxed in whatever way it is held. Where the browser locks the page in portrait
// (96_phone.js), this never shows.
//
// The picture is the page's own element (WL.settings.upright): the page's scripts make it through
// WL.settings.uprightPicture, or the page has it; else a plain one stands in. The page's HTML and SVG, not
// a file of the resource folder: it must show at once, even before the program or any picture has arrived
// and with no network, sharp at any pixel density. The layer only shows and hides it (its `hidden`), and
// keeps touches on it from reaching anything.
WL.upright = {
  // The short side, in CSS pixels, from which a screen is a tablet's (a phone's is 320 to 480).
  TABLET_SIDE: 600,
  sideways: false,
  panel: null,

  init: function () {
    var check = function () { WL.upright.check(); };
    window.addEventListener('resize', check);
    window.addEventListener('orientationchange', check);
    if (screen.orientation && screen.orientation.addEventListener) screen.orientation.addEventListener('change', check);
    WL.upright.check();
  },

  // Landscape by the screen (not the window, which a phone's keyboard makes wider than tall), on a phone.
  isSideways: function () {
    if (!WL.system.isTouchDevice()) return false;
    var o = screen.orientation && screen.orientation.type, landscape;
    if (o) landscape = o.indexOf('landscape') === 0;
    else if (typeof window.orientation === 'number') landscape = Math.abs(window.orientation) === 90;
    else landscape = window.innerWidth > window.innerHeight;
    return landscape && Math.min(screen.width, screen.height) < WL.upright.TABLET_SIDE;
  },

  check: function () {
    var sideways = WL.upright.isSideways();
    if (sideways === WL.upright.sideways) return;
    WL.upright.sideways = sideways;
    if (sideways) WL.upright.show();
    else if (WL.upright.panel) WL.upright.panel.hidden = true;
    WL.page.visibility();
  },

  show: function () {
    if (!WL.upright.panel) WL.upright.panel = WL.upright.build();
    WL.upright.panel.hidden = false;
  },

  build: function () {
    var s = WL.settings, panel = WL.element('upright');
    if (!panel && s.uprightPicture) panel = s.uprightPicture();
    if (!panel) {
      panel = document.createElement('div');
      panel.textContent = 'Turn the phone upright';
      // No display of its own, so that `hidden` hides it.
      panel.style.cssText = 'position: fixed; inset: 0; z-index: 10; padding-top: 40vh; text-align: center;' +
        ' background: #000; color: #fff; font: 24px sans-serif; touch-action: none;';
    }
    panel.id = s.upright;
    // Touches on the picture go nowhere: not to the game under it, not to the page's scrolling.
    ['pointerdown', 'touchstart', 'touchmove', 'contextmenu'].forEach(function (t) {
      panel.addEventListener(t, function (e) { e.preventDefault(); e.stopPropagation(); }, { passive: false });
    });
    if (!panel.isConnected) document.body.appendChild(panel);
    return panel;
  },
};
