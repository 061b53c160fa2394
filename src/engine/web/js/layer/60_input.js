// Input: pointer events on the canvas as touches (the first finger drives; any other finger is left
// out until it lifts), nothing of the page's own scrolling, zooming, long-press menu or pull-to-refresh,
// and an offscreen text input that brings up the phone's keyboard while a text field is active, with
// composition for accented and CJK input.
WL.input = {
  BEGAN: 0, MOVED: 1, ENDED: 2, CANCELLED: 3,
  KEY_DOWN: 0, KEY_TEXT: 1, KEY_COMPOSITION: 2,
  pointer: null,
  field: null,
  onRelease: [],   // what only the user's own touch may do (open a file chooser), at the next release
  typing: false,

  init: function () {
    var c = WL.gl.canvas;
    var pos = function (e) {
      var r = c.getBoundingClientRect();
      return [(e.clientX - r.left) * c.width / r.width, (e.clientY - r.top) * c.height / r.height];
    };
    var send = function (phase, e) {
      var p = pos(e);
      _wl_on_touch(phase, p[0], p[1]);
    };
    c.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      WL.audio.unlock();
      // One finger at a time, and of a mouse only its main button.
      if (WL.input.pointer !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
      WL.input.pointer = e.pointerId;
      try { c.setPointerCapture(e.pointerId); } catch (err) { /* synthetic */ }
      send(WL.input.BEGAN, e);
    }, { passive: false });
    c.addEventListener('pointermove', function (e) {
      if (e.pointerId !== WL.input.pointer) return;
      e.preventDefault();
      send(WL.input.MOVED, e);
    }, { passive: false });
    var end = function (phase) {
      return function (e) {
        if (e.pointerId !== WL.input.pointer) return;
        e.preventDefault();
        WL.input.pointer = null;
        send(phase, e);
        // The touch goes through the program now, while the browser counts this event as the user's: a
        // text field it activates gets the phone's keyboard, a file chooser it asked for may open.
        _wl_on_input_now();
        var waiting = WL.input.onRelease;
        WL.input.onRelease = [];
        waiting.forEach(function (fn) { fn(); });
      };
    };
    c.addEventListener('pointerup', end(WL.input.ENDED), { passive: false });
    c.addEventListener('pointercancel', end(WL.input.CANCELLED), { passive: false });
    // No long-press menu, double-tap zoom, pinch zoom, scrolling or pull-to-refresh.
    c.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    c.addEventListener('dblclick', function (e) { e.preventDefault(); });
    ['touchstart', 'touchmove', 'touchend'].forEach(function (t) {
      c.addEventListener(t, function (e) { e.preventDefault(); }, { passive: false });
    });
    document.addEventListener('gesturestart', function (e) { e.preventDefault(); }, { passive: false });
    window.addEventListener('keydown', function (e) {
      WL.audio.unlock();
      if (e.target !== WL.input.field) WL.input.key(e);
    });
    WL.input.initField();
  },

  keyName: function (e) {
    var names = { Enter: 'Return', Backspace: 'Backspace', ArrowLeft: 'Left', ArrowRight: 'Right', Home: 'Home',
                  End: 'End', Delete: 'Delete', Escape: 'Escape' };
    if ((e.ctrlKey || e.metaKey) && (e.key === 'a' || e.key === 'A')) return 'SelectAll';
    return names[e.key] || '';
  },
  sendKey: function (kind, key, text) {
    WL.withCString(key, function (k) {
      WL.withCString(text, function (t) { _wl_on_key(kind, k, t); });
    });
  },
  // A key of a physical keyboard: named keys go as key presses, printable ones as text.
  key: function (e) {
    if (e.isComposing || e.keyCode === 229) return false;
    var name = WL.input.keyName(e);
    if (name) {
      WL.input.sendKey(WL.input.KEY_DOWN, name, '');
      e.preventDefault();
      return true;
    }
    return false;
  },

  initField: function () {
    var f = WL.element('textField');
    if (!f) return;
    WL.input.field = f;
    f.addEventListener('keydown', function (e) { WL.input.key(e); });
    f.addEventListener('compositionupdate', function (e) {
      WL.input.sendKey(WL.input.KEY_COMPOSITION, '', e.data || '');
    });
    f.addEventListener('compositionend', function (e) {
      WL.input.sendKey(WL.input.KEY_COMPOSITION, '', '');
      if (e.data) WL.input.sendKey(WL.input.KEY_TEXT, '', e.data);
      f.value = '';
    });
    f.addEventListener('input', function (e) {
      if (e.isComposing) return;
      var t = e.inputType || '';
      if (t === 'deleteContentBackward') WL.input.sendKey(WL.input.KEY_DOWN, 'Backspace', '');
      else if (t === 'deleteContentForward') WL.input.sendKey(WL.input.KEY_DOWN, 'Delete', '');
      else if (t === 'insertLineBreak' || t === 'insertParagraph') WL.input.sendKey(WL.input.KEY_DOWN, 'Return', '');
      else if (t.indexOf('insertCompositionText') === 0) return;
      else if (e.data) WL.input.sendKey(WL.input.KEY_TEXT, '', e.data);
      else if (f.value) WL.input.sendKey(WL.input.KEY_TEXT, '', f.value);
      f.value = '';
    });
    // The keyboard's own "done" or a tap outside closes it; the field stays as the app left it.
    f.addEventListener('blur', function () {
      if (WL.input.typing) WL.input.sendKey(WL.input.KEY_COMPOSITION, '', '');
    });
  },
  focusField: function () {
    var f = WL.input.field;
    if (!f || document.activeElement === f) return;
    f.value = '';
    f.focus({ preventScroll: true });
  },
  // Runs `fn` now when the browser counts this moment as the user's, else when the finger next lifts.
  whenUserActive: function (fn) {
    var ua = navigator.userActivation;
    if (!ua || ua.isActive) fn();
    else WL.input.onRelease.push(fn);
  },
  // `digits`: the field takes digits only, so a phone brings up its number keyboard (inputmode "numeric",
  // and the pattern iOS looks for). A field already focused is focused again, for the keyboard to change.
  textInput: function (on, digits) {
    WL.input.typing = on;
    var f = WL.input.field;
    if (!f) return;
    if (on) {
      var mode = digits ? 'numeric' : 'text';
      if (f.getAttribute('inputmode') !== mode) {
        f.setAttribute('inputmode', mode);
        if (digits) f.setAttribute('pattern', '[0-9]*');
        else f.removeAttribute('pattern');
        if (document.activeElement === f) f.blur();
      }
      WL.input.focusField();
    } else if (document.activeElement === f) f.blur();
  },
};
