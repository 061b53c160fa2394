// Sideways: the game is a portrait game. A phone held sideways (its screen in landscape, and its short side
// under TABLET_SIDE) would show it as a strip a quarter of the screen wide with keys too small for a
// finger, so the page pauses the game (clock, frames, music and sounds, as for a hidden page) behind a
// picture asking for the phone to be turned upright, and goes on where it was once it is. A tablet keeps
// the game letterboxed in whatever way it is held. Where the browser locks the page in portrait
// (96_phone.js), this never shows.
//
// The picture is the page's own HTML and SVG, not a file of the resource folder: it must show at once,
// even before the program or any picture has arrived and with no network, sharp at any pixel density.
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

  // A phone lying on its side turns upright, again and again, under a bent arrow; the app's yellow and
  // brown, the owl's eyes on the phone's screen.
  build: function () {
    var style = document.createElement('style');
    style.textContent =
      '#wordlark-upright { position: fixed; inset: 0; z-index: 10; display: flex; align-items: center;' +
      ' justify-content: center; background: #ffd84d; touch-action: none; }' +
      '#wordlark-upright[hidden] { display: none; }' +
      '#wordlark-upright svg { width: min(70vh, 60vw); height: min(70vh, 60vw); }' +
      '#wordlark-upright .phone { transform-origin: 100px 100px; animation: wordlark-turn 2.4s ease-in-out infinite; }' +
      '@keyframes wordlark-turn { 0%, 15% { transform: rotate(-90deg); } 55%, 100% { transform: rotate(0deg); } }' +
      '@media (prefers-reduced-motion: reduce) { #wordlark-upright .phone { animation: none; } }';
    document.head.appendChild(style);
    var panel = document.createElement('div');
    panel.id = 'wordlark-upright';
    panel.setAttribute('role', 'img');
    panel.setAttribute('aria-label', 'Turn the phone upright to play');
    panel.innerHTML =
      '<svg viewBox="0 0 200 200" xmlns="http://www.w3.org/2000/svg" aria-hidden="true">' +
      '<circle cx="100" cy="100" r="92" fill="#fff3c4"/>' +
      '<path d="M 38 70 A 70 70 0 0 1 130 32" fill="none" stroke="#5d4037" stroke-width="8" stroke-linecap="round"/>' +
      '<path d="M 122 16 L 146 34 L 120 48 Z" fill="#5d4037"/>' +
      '<g class="phone">' +
      '<rect x="68" y="46" width="64" height="108" rx="12" fill="#5d4037"/>' +
      '<rect x="74" y="58" width="52" height="84" rx="4" fill="#ffffff"/>' +
      '<circle cx="89" cy="92" r="9" fill="#ffd84d"/><circle cx="111" cy="92" r="9" fill="#ffd84d"/>' +
      '<circle cx="89" cy="92" r="4" fill="#5d4037"/><circle cx="111" cy="92" r="4" fill="#5d4037"/>' +
      '<path d="M 96 104 L 104 104 L 100 111 Z" fill="#f08a24"/>' +
      '<rect x="90" y="147" width="20" height="3" rx="1.5" fill="#fff3c4"/>' +
      '</g></svg>';
    // Touches on the picture go nowhere: not to the game under it, not to the page's scrolling.
    ['pointerdown', 'touchstart', 'touchmove', 'contextmenu'].forEach(function (t) {
      panel.addEventListener(t, function (e) { e.preventDefault(); e.stopPropagation(); }, { passive: false });
    });
    document.body.appendChild(panel);
    return panel;
  },
};
