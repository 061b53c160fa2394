// Sound on Web Audio with the desktop's channel model: 16 channels, channel 1 for the music (loop,
// fade-in, pause, resume), 0 and 1 never handed out as free; one-shots on the first free channel from 2.
// Sounds are fetched and decoded whole; a play asked for before its sound has arrived starts when it does.
// The context starts only with the first touch (the browser's rule); `suspend` holds every channel.
WL.audio = {
  CHANNELS: 16,
  FIRST_FREE: 2,
  ctx: null,
  sounds: [null],     // id -> {file, buffer, failed}
  ids: {},            // file -> id (0: cannot be loaded)
  channels: [],
  played: [],         // every play, for the page's test hooks
  unlocked: false,
  held: false,

  init: function () {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    try { WL.audio.ctx = new AC(); } catch (e) { WL.audio.ctx = null; }
    for (var i = 0; i < WL.audio.CHANNELS; i++) WL.audio.channels.push(null);
  },
  // First touch or key: the browser now lets sound out.
  unlock: function () {
    if (WL.audio.unlocked || !WL.audio.ctx) return;
    WL.audio.unlocked = true;
    if (!WL.audio.held) WL.audio.ctx.resume();
  },
  suspend: function (on) {
    WL.audio.held = on;
    var ctx = WL.audio.ctx;
    if (!ctx) return;
    if (on) ctx.suspend();
    else if (WL.audio.unlocked) ctx.resume();
  },

  bytesOf: function (file) {
    if (file.charAt(0) === '/') {
      var b = WL.readFile(file);
      return b ? Promise.resolve(b) : Promise.reject(new Error('no such file'));
    }
    // After the first menu frame (its sounds are not needed to draw it).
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
    var s = { file: file, buffer: null, failed: false, waiting: [] };
    var id = WL.audio.sounds.length;
    WL.audio.sounds.push(s);
    WL.audio.ids[file] = id;
    var ctx = WL.audio.ctx;
    WL.track(WL.audio.bytesOf(file).then(function (bytes) {
      if (!ctx) throw new Error('no audio in this browser');
      return new Promise(function (ok, bad) { ctx.decodeAudioData(bytes.buffer, ok, bad); });
    }).then(function (buffer) {
      s.buffer = buffer;
      var w = s.waiting;
      s.waiting = [];
      w.forEach(function (fn) { fn(); });
    }, function (e) {
      s.failed = true;
      s.waiting = [];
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
    var ch = { sound: id, loops: loops, fadeMs: fadeMs, paused: false, source: null, gain: null,
               offset: 0, startedAt: 0, faded: 0, done: false };
    WL.audio.channels[channel] = ch;
    WL.audio.played.push({ t: performance.now(), file: s.file, channel: channel, loops: loops, fadeInMs: fadeMs });
    if (s.buffer) WL.audio.start(channel, ch);
    else s.waiting.push(function () {
      if (WL.audio.channels[channel] === ch && !ch.paused) WL.audio.start(channel, ch);
    });
    return channel;
  },

  // Starts (or goes on with) a channel's sound from its offset.
  start: function (channel, ch) {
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
    if (remaining !== Infinity) src.stop(now + remaining);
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
    if (ch.source) {
      try { ch.source.stop(); } catch (e) { /* not started */ }
      ch.source.disconnect();
    }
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
      try { src.stop(); } catch (e) { /* not started */ }
      src.disconnect();
    }
  },
  resume: function (channel) {
    var ch = WL.audio.channels[channel];
    if (!ch || !ch.paused) return;
    ch.paused = false;
    WL.audio.start(channel, ch);
  },
  state: function (channel) {
    var ch = WL.audio.channels[channel];
    if (!ch || ch.done) return 0;
    return ch.paused ? 2 : 1;
  },
  soundOn: function (channel) {
    var ch = WL.audio.channels[channel];
    return ch && !ch.done ? ch.sound : 0;
  },
};
