// The picture a phone held sideways shows (the engine's layer pauses the game behind it, 97_upright.js):
// a phone lying on its side turns upright, again and again, under a bent arrow; the app's yellow and
// brown, the owl's eyes on the phone's screen. Made the first time it is needed.
WL.configure({
  uprightPicture: function () {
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
    return panel;
  },
});
