// Sound on Web Audio with the desktop's channel model: 16 channels, channel 1 for the music (loop,
// fade-in, pause, resume), 0 and 1 never handed out as free; one-shots on the first free channel from 2.
// Sounds are fetched and decoded whole; a play asked for before its sound has arrived starts when it does.
// The context starts only with the first touch (the browser's rule); `suspend` holds every channel.
//
// A one-shot's channel is free again once the sound's time has passed: on the audio clock while the
// context runs, on the page's clock while it does not (a phone call, another app, a browser with no
// audio device: the sound is not heard then, and its channel must not stay taken for good), whatever
// becomes of its end event. When the context runs again, the one-shots whose time has passed meanwhile
// are stopped rather than heard all at once; the music and every later sound go on.
WL.audio = {
  CHANNELS: 16,
  FIRST_FREE: 2,
  // How long after the first touch a context may take to start before the page says it cannot.
  START_WAIT_MS: 3000,
  ctx: null,
  sounds: [null],     // id -> {file, buffer, failed}
  ids: {},            // file -> id (0: cannot be loaded)
  channels: [],
  played: [],         // every play, oldest first: {t, file, channel, loops, fadeInMs}
  unlocked: false,
  held: false,
  reported: false,    // a context that cannot start is said once

  // The context is made in a task of its own after the first menu frame: making one opens the audio
  // device, long enough on a slow phone to hold up the start, and nothing is heard before a touch anyway.
  // Sounds asked for before then are decoded once it is there (`made`).
  init: function () {
    for (var i = 0; i < WL.audio.CHANNELS; i++) WL.audio.channels.push(null);
    WL.audio.made = WL.page.firstFrame.then(WL.nextTask).then(WL.audio.makeContext);
  },
  made: null,
  makeContext: function () {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return null;
    try { WL.audio.ctx = new AC(); } catch (e) { WL.audio.ctx = null; }
    if (!WL.audio.ctx) return null;
    WL.audio.ctx.addEventListener('statechange', WL.audio.stateChanged);
    // A touch that came before the context: it starts now, as it would have then.
    if (WL.audio.unlocked) {
      if (!WL.audio.held) WL.audio.start();
      setTimeout(WL.audio.checkStarted, WL.audio.START_WAIT_MS);
    }
    return WL.audio.ctx;
  },
  running: function () { return !!WL.audio.ctx && WL.audio.ctx.state === 'running'; },
  // First touch or key: the browser now lets sound out.
  unlock: function () {
    if (WL.audio.unlocked) return;
    WL.audio.unlocked = true;
    if (!WL.audio.ctx) return;  // it starts when it is made
    if (!WL.audio.held) WL.audio.start();
    setTimeout(WL.audio.checkStarted, WL.audio.START_WAIT_MS);
  },
  suspend: function (on) {
    WL.audio.held = on;
    var ctx = WL.audio.ctx;
    if (!ctx) return;
    if (on) ctx.suspend().catch(function () { /* closed */ });
    else if (WL.audio.unlocked) WL.audio.start();
  },
  // Asks the context to run; a refusal is said once (the next touch asks again).
  start: function () {
    var ctx = WL.audio.ctx;
    if (!ctx || ctx.state === 'running' || ctx.state === 'closed') return;
    var asked;
    try { asked = ctx.resume(); } catch (e) { asked = Promise.reject(e); }
    Promise.resolve(asked).catch(function (e) { WL.audio.cannotStart(e && e.message ? e.message : String(e)); });
  },
  checkStarted: function () {
    if (WL.audio.held || WL.audio.running() || !WL.audio.ctx || document.visibilityState === 'hidden') return;
    WL.audio.cannotStart('it is still "' + WL.audio.ctx.state + '"');
  },
  cannotStart: function (why) {
    if (WL.audio.reported) return;
    WL.audio.reported = true;
    WL.page.console('the sound cannot start (' + why + '): the game goes on silent, and its sound comes back ' +
                    'when the browser lets it');
  },
  // The context runs again: one-shots whose time passed while it did not are stopped and their channels
  // freed; the others, and the music, go on.
  stateChanged: function () {
    if (!WL.audio.running()) return;
    var now = performance.now();
    for (var i = WL.audio.FIRST_FREE; i < WL.audio.CHANNELS; i++) {
      var ch = WL.audio.channels[i];
      if (ch && ch.loops >= 0 && !ch.paused && now >= ch.endsAt) WL.audio.stop(i);
    }
  },

  bytesOf: function (file) {
    if (file.charAt(0) === '/') {
      var b = WL.readFile(file);
      return b ? Promise.resolve(b) : Promise.reject(new Error('no such file'));
    }
    // Once the page has started (no sound is needed to draw its first screen).
    return WL.page.firstFrame.then(function () { return WL.fetchBytes(WL.assetUrl(file)); });
  },
  load: function (file) {
    if (file in WL.audio.ids) return WL.audio.ids[file];
    var known = file.charAt(0) === '/' ? WL.readFile(file) !== null : !!WL.manifest[file];
    if (!known) {
      WL.page.console('cannot load sound ' + file);
      WL.audio.ids[file] = 0;
      return 0;
    }
    var s = { file: file, buffer: null, failed: false, waiting: [] };  // waiting: channels to start
    var id = WL.audio.sounds.length;
    WL.audio.sounds.push(s);
    WL.audio.ids[file] = id;
    WL.track(Promise.all([WL.audio.bytesOf(file), WL.audio.made]).then(function (got) {
      var bytes = got[0], ctx = got[1];
      if (!ctx) throw new Error('no audio in this browser');
      return new Promise(function (ok, bad) { ctx.decodeAudioData(bytes.buffer, ok, bad); });
    }).then(function (buffer) {
      s.buffer = buffer;
      var w = s.waiting;
      s.waiting = [];
      w.forEach(function (fn) { fn(true); });
    }, function (e) {
      s.failed = true;
      var w = s.waiting;
      s.waiting = [];
      w.forEach(function (fn) { fn(false); });
      WL.page.console('cannot decode sound ' + file + ': ' + (e && e.message ? e.message : e));
    }), true);
    return id;
  },
  loadedCount: function () { return WL.audio.sounds.length - 1; },

  play: function (id, channel, loops, fadeMs) {
    var s = WL.audio.sounds[id];
    if (!s || s.failed) return -1;
    if (channel < 0) {
      channel = -1;
      for (var i = WL.audio.FIRST_FREE; i < WL.audio.CHANNELS; i++) {
        if (WL.audio.state(i) === 0) { channel = i; break; }
      }
      if (channel < 0) return -1;
    }
    if (channel >= WL.audio.CHANNELS) return -1;
    WL.audio.stop(channel);
    // endsAt: when a one-shot's time has passed on the page's clock (known once its sound has arrived);
    // clockEnd: the same on the audio clock, from the moment it started.
    var ch = { sound: id, loops: loops, fadeMs: fadeMs, paused: false, source: null, gain: null,
               offset: 0, startedAt: 0, faded: 0, done: false, endsAt: Infinity, clockEnd: Infinity };
    WL.audio.channels[channel] = ch;
    WL.audio.played.push({ t: performance.now(), file: s.file, channel: channel, loops: loops, fadeInMs: fadeMs });
    if (s.buffer) WL.audio.begin(channel, ch);
    else s.waiting.push(function (arrived) {
      if (WL.audio.channels[channel] !== ch) return;
      if (!arrived) WL.audio.channels[channel] = null;
      else if (!ch.paused) WL.audio.begin(channel, ch);
    });
    return channel;
  },

  // Starts (or goes on with) a channel's sound from its offset.
  begin: function (channel, ch) {
    var ctx = WL.audio.ctx, s = WL.audio.sounds[ch.sound];
    if (!ctx || !s.buffer) return;
    var src = ctx.createBufferSource(), gain = ctx.createGain(), now = ctx.currentTime;
    src.buffer = s.buffer;
    var duration = s.buffer.duration;
    var total = ch.loops < 0 ? Infinity : duration * (ch.loops + 1);
    src.loop = ch.loops !== 0;
    if (ch.fadeMs > 0 && ch.faded < ch.fadeMs) {
      var from = ch.faded / ch.fadeMs;
      gain.gain.setValueAtTime(from, now);
      gain.gain.linearRampToValueAtTime(1, now + (ch.fadeMs - ch.faded) / 1000);
    }
    src.connect(gain);
    gain.connect(ctx.destination);
    var remaining = total - ch.offset;
    if (remaining <= 0) { ch.done = true; return; }
    src.start(now, ch.offset % duration);
    if (remaining !== Infinity) {
      src.stop(now + remaining);
      ch.clockEnd = now + remaining;
      ch.endsAt = performance.now() + remaining * 1000;
    }
    src.onended = function () {
      if (WL.audio.channels[channel] === ch && ch.source === src && !ch.paused) {
        ch.done = true;
        WL.audio.channels[channel] = null;
      }
    };
    ch.source = src;
    ch.gain = gain;
    ch.startedAt = now;
  },
  stop: function (channel) {
    var ch = WL.audio.channels[channel];
    if (!ch) return;
    WL.audio.channels[channel] = null;
    if (ch.source) WL.audio.silence(ch.source);
  },
  silence: function (src) {
    try { src.stop(); } catch (e) { /* not started */ }
    src.disconnect();
  },
  // A one-shot whose time has passed frees its channel. Passed on the page's clock, with the context not
  // running, it has not been heard: it is stopped, so that it does not come when the context runs again.
  expire: function (channel) {
    var ch = WL.audio.channels[channel];
    WL.audio.channels[channel] = null;
    ch.done = true;
    if (ch.source && !WL.audio.running()) WL.audio.silence(ch.source);
  },
  pause: function (channel) {
    var ch = WL.audio.channels[channel];
    if (!ch || ch.paused) return;
    ch.paused = true;
    if (ch.source) {
      var played = WL.audio.ctx.currentTime - ch.startedAt;
      ch.offset += played;
      ch.faded = Math.min(ch.fadeMs, ch.faded + played * 1000);
      var src = ch.source;
      ch.source = null;
      ch.clockEnd = ch.endsAt = Infinity;
      WL.audio.silence(src);
    }
  },
  resume: function (channel) {
    var ch = WL.audio.channels[channel];
    if (!ch || !ch.paused) return;
    ch.paused = false;
    WL.audio.begin(channel, ch);
  },
  state: function (channel) {
    var ch = WL.audio.channels[channel];
    if (!ch || ch.done) return 0;
    if (ch.paused) return 2;
    if (ch.loops >= 0 && ch.source) {
      var passed = WL.audio.running() ? WL.audio.ctx.currentTime >= ch.clockEnd : performance.now() >= ch.endsAt;
      if (passed) {
        WL.audio.expire(channel);
        return 0;
      }
    }
    return 1;
  },
  soundOn: function (channel) {
    var ch = WL.audio.channels[channel];
    return WL.audio.state(channel) !== 0 ? ch.sound : 0;
  },
};
