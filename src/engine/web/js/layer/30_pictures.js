// Pictures: from the resource folder on the server, in the best "@2x"/"@4x" variant that exists, or from
// the file system (the player's photo, a camera picture). Sizes come at once (the resource folder's index,
// or the file's header); the pixels decode in the background and fill the texture when they arrive.
WL.pictures = {
  // Pictures the page made itself (a photo just written), keyed by file-system path.
  made: {},

  variants: function (name, suffix) {
    var order = suffix === '@4x' ? [['@4x', 4], ['@2x', 2], ['', 1]]
              : suffix === '@2x' ? [['@2x', 2], ['', 1], ['@4x', 4]]
              : [['', 1], ['@2x', 2], ['@4x', 4]];
    var dot = name.lastIndexOf('.'), slash = name.lastIndexOf('/');
    return order.map(function (v) {
      var path = dot < 0 || dot < slash ? name + v[0] : name.slice(0, dot) + v[0] + name.slice(dot);
      return { path: path, factor: v[1] };
    });
  },

  // Pixel size from a PNG or JPEG header; null when neither.
  headerSize: function (b) {
    if (!b || b.length < 24) return null;
    if (b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4E && b[3] === 0x47) {
      var w = ((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]) >>> 0;
      var h = ((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]) >>> 0;
      return w > 0 && h > 0 ? [w, h] : null;
    }
    if (b[0] === 0xFF && b[1] === 0xD8) {
      var i = 2;
      while (i + 9 < b.length) {
        if (b[i] !== 0xFF) { i++; continue; }
        var marker = b[i + 1];
        if (marker === 0xFF) { i++; continue; }
        if (marker === 0xD8 || marker === 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { i += 2; continue; }
        var len = (b[i + 2] << 8) | b[i + 3];
        // Start-of-frame markers carry the size (C0-CF less the huffman, arithmetic and restart ones).
        if (marker >= 0xC0 && marker <= 0xCF && marker !== 0xC4 && marker !== 0xC8 && marker !== 0xCC) {
          var hh = (b[i + 5] << 8) | b[i + 6], ww = (b[i + 7] << 8) | b[i + 8];
          return ww > 0 && hh > 0 ? [ww, hh] : null;
        }
        if (len < 2) return null;
        i += 2 + len;
      }
    }
    return null;
  },

  size: function (name) {
    if (name.charAt(0) === '/') {
      var made = WL.pictures.made[name];
      if (made) return [made.width, made.height];
      return WL.pictures.headerSize(WL.readFile(name)) || [0, 0];
    }
    var plain = WL.manifest[name];
    if (plain && plain[1] > 0) return [plain[1], plain[2]];
    var v2 = WL.pictures.variants(name, '@2x')[0];
    var big = WL.manifest[v2.path];
    if (big && big[1] > 0) return [big[1] / 2, big[2] / 2];
    return [0, 0];
  },

  decode: function (blob) {
    return createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  },
  // Downloads begin after the frame that asked for them, all in one task of their own: a screen that
  // opens many pictures at once does not spend its frame starting their fetches.
  queue: [],
  afterFrame: function (start) {
    return new Promise(function (resolve) {
      WL.pictures.queue.push(function () { resolve(start()); });
      if (WL.pictures.queue.length === 1) setTimeout(WL.pictures.drain, 0);
    });
  },
  drain: function () {
    var q = WL.pictures.queue;
    WL.pictures.queue = [];
    q.forEach(function (start) { start(); });
  },
  fillLater: function (id, promise, what) {
    WL.track(promise.then(function (bitmap) {
      if (WL.gl.textures[id]) WL.gl.fill(id, bitmap);
      if (bitmap.close) bitmap.close();
    }, function (e) {
      WL.page.console('cannot decode picture ' + what + ': ' + e);
    }));
  },

  open: function (name, suffix) {
    if (name.charAt(0) === '/') {
      var made = WL.pictures.made[name];
      if (made) return { texture: WL.gl.newTexture(made), width: made.width, height: made.height, factor: 1 };
      var bytes = WL.readFile(name), dims = WL.pictures.headerSize(bytes);
      if (!dims) return null;
      var id = WL.gl.newTexture(null);
      WL.pictures.fillLater(id, WL.pictures.decode(new Blob([bytes])), name);
      return { texture: id, width: dims[0], height: dims[1], factor: 1 };
    }
    var vs = WL.pictures.variants(name, suffix);
    for (var i = 0; i < vs.length; i++) {
      var entry = WL.manifest[vs[i].path];
      if (!entry || !(entry[1] > 0)) continue;
      var tid = WL.gl.newTexture(null), url = WL.assetUrl(vs[i].path);
      WL.pictures.fillLater(tid, WL.pictures.afterFrame(function () {
        return fetch(url).then(function (r) {
          if (!r.ok) throw new Error('HTTP ' + r.status);
          return r.blob();
        }).then(WL.pictures.decode);
      }), vs[i].path);
      return { texture: tid, width: entry[1], height: entry[2], factor: vs[i].factor };
    }
    return null;
  },

  // A picture the page has just written to `path` (kept until the path is written again by others).
  ready: function (path, canvas) { WL.pictures.made[path] = canvas; },
};
