// Texts: the browser's canvas text in the faces of the app's font table, registered as web fonts, with the
// system's fonts after them in the family list for characters our files lack. The regular and bold faces
// load at once, and the Chinese face of a Chinese interface; a Chinese face of the text's family list the
// first time a text has Chinese characters; further faces (other scripts) the first time a text has
// characters beyond Latin and Chinese. Every face that arrives bumps `generation`, and the renderer then draws its texts
// again.
WL.text = {
  generation: 0,
  eagerLoading: 0,
  faces: {},      // file or family -> {css, face, lazy, loading}
  count: 0,

  // CSS family for a face; a face of ours becomes a web font named wl-face-N.
  face: function (key, system, eager) {
    if (system) return '"' + key.replace(/["\\]/g, '') + '"';
    var known = WL.text.faces[key];
    if (known) {
      if (eager && known.lazy) { known.lazy = false; WL.text.load(known, true); }
      return known.css;
    }
    var css = 'wl-face-' + (++WL.text.count);
    var source;
    if (key.charAt(0) === '/') {
      var bytes = WL.readFile(key);
      if (!bytes) return '';
      source = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
    } else {
      if (!WL.manifest[key]) return '';
      source = 'url(' + WL.assetUrl(key) + ')';
    }
    var entry = { css: css, face: new FontFace(css, source), lazy: !eager, loading: null,
                  chinese: WL.text.CHINESE_FACE.test(key) };
    document.fonts.add(entry.face);
    WL.text.faces[key] = entry;
    if (eager) WL.text.load(entry, true);
    if (key.charAt(0) !== '/') WL.text.addRest(key, css);
    return css;
  },
  // A face the build split (tools/web/subset_face.py): its whole file, "BASE.more.json" says which, joins
  // the same family for the characters only it has, and loads the first time a text has one of them.
  addRest: function (key, css) {
    var dot = key.lastIndexOf('.'), name = (dot < 0 ? key : key.slice(0, dot)) + '.more.json';
    var bytes = WL.manifest[name] ? WL.readFile('/resources/' + name) : null;
    if (!bytes) return;
    var more;
    try { more = JSON.parse(new TextDecoder().decode(bytes)); } catch (e) { return; }
    if (!more.file || !more.unicodeRange || !WL.manifest[more.file]) return;
    var spans = more.unicodeRange.split(',').map(function (r) {
      var ends = r.replace(/^U\+/i, '').split('-');
      return [parseInt(ends[0], 16), parseInt(ends[ends.length - 1], 16)];
    });
    var entry = { css: css, lazy: true, loading: null, chinese: false, spans: spans,
                  face: new FontFace(css, 'url(' + WL.assetUrl(more.file) + ')', { unicodeRange: more.unicodeRange }) };
    document.fonts.add(entry.face);
    WL.text.faces[more.file] = entry;
  },
  // Whether `s` has a character in one of `spans` ([first, last] code points).
  hasIn: function (s, spans) {
    for (var i = 0; i < s.length; i++) {
      var c = s.codePointAt(i);
      if (c > 0xFFFF) i++;
      if (c < 0x80) continue;
      for (var j = 0; j < spans.length; j++) if (c >= spans[j][0] && c <= spans[j][1]) return true;
    }
    return false;
  },
  load: function (entry, eager) {
    if (entry.loading) return entry.loading;
    if (eager) WL.text.eagerLoading++;
    entry.loading = WL.track(entry.face.load().then(function () {
      WL.text.generation++;
    }, function (e) {
      WL.page.console('cannot load font ' + entry.css + ': ' + e);
    }).finally(function () {
      if (eager) WL.text.eagerLoading--;
    }));
    return entry.loading;
  },
  // Characters beyond Latin and the Chinese ranges bring in the further faces.
  BEYOND: /[\u0370-\u2DFF\uA640-\uABFF\uFB1D-\uFDFF\uFE70-\uFEFF]/,
  // Han, kana, bopomofo and the CJK punctuation and full-width forms; the font table's Chinese faces.
  CHINESE: /[\u2E80-\u2FFF\u3000-\u31FF\u3400-\u4DBF\u4E00-\u9FFF\uF900-\uFAFF\uFF00-\uFFEF]|[\uD840-\uD87F]/,
  CHINESE_FACE: /(^|\/)cjk_[^/]*$/,
  needFaces: function (s, family) {
    if (!/[^\x00-\x7F]/.test(s)) return;
    var beyond = WL.text.BEYOND.test(s), chinese = WL.text.CHINESE.test(s);
    Object.keys(WL.text.faces).forEach(function (k) {
      var f = WL.text.faces[k];
      if (!f.lazy || f.loading) return;
      // A Chinese face only for a text in whose family list it stands; the rest of a split face for a
      // text with a character only it has; the other faces for any text beyond Latin and Chinese.
      var wanted = f.chinese ? chinese && family.indexOf(f.css) >= 0 : f.spans ? WL.text.hasIn(s, f.spans) : beyond;
      if (wanted) WL.text.load(f, false);
    });
  },

  // The Chinese face of a Chinese interface, the form as app/language.cpp chooses it from the language
  // preference (file names as in app/font_table.cpp): fetched beside the program, so the start does not
  // wait for it afterwards. Another interface fetches no Chinese face before its first Chinese text. A
  // wrong guess costs one download; the program still asks for the face it needs.
  INTERFACE_FACES: { 'zh-Hans': 'fonts/cjk_sc.otf', 'zh-Hant': 'fonts/cjk_tc.otf' },
  interfaceForm: function (preference) {
    var has = function (s) { return preference.indexOf(s) >= 0; };
    if (has('zh-Hant') || has('zh-HK') || has('zh_HK') || has('zh_TW')) return 'zh-Hant';
    return has('zh-Hans') ? 'zh-Hans' : 'zh-Hant';
  },
  chineseInterface: function (preference) {
    var has = function (s) { return preference.indexOf(s) >= 0; };
    return has('zh-Hant') || has('zh-HK') || has('zh_HK') || has('zh_TW') || has('zh-Hans') || !has('en');
  },
  preloadInterfaceFace: function () {
    var preference = new URLSearchParams(location.search).get('lang') || WL.system.language();
    if (!WL.text.chineseInterface(preference)) return;
    var link = document.createElement('link');
    link.rel = 'preload';
    link.as = 'font';
    link.crossOrigin = 'anonymous';
    link.href = WL.assetUrl(WL.text.INTERFACE_FACES[WL.text.interfaceForm(preference)]);
    document.head.appendChild(link);
  },

  ctx: function () {
    if (!WL.text.context) WL.text.context = document.createElement('canvas').getContext('2d');
    return WL.text.context;
  },
  metrics: function (family, px, s) {
    var ctx = WL.text.ctx();
    ctx.font = px + 'px ' + family;
    var m = ctx.measureText(s);
    var ascent = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : px * 0.95;
    var descent = m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : px * 0.25;
    return { width: m.width, ascent: ascent, height: ascent + descent };
  },
  measure: function (family, px, s) {
    WL.text.needFaces(s, family);
    var m = WL.text.metrics(family, px, s);
    return [m.width, m.height];
  },
  // One canvas draws every text, kept in memory rather than on the GPU (willReadFrequently), so handing
  // its pixels to a WebGL texture is a copy, not a read back from the GPU; its size is set a text at a
  // time, which also clears it.
  raster: function (w, h) {
    var r = WL.text.rasterCanvas;
    if (!r) {
      r = WL.text.rasterCanvas = document.createElement('canvas');
      WL.text.rasterContext = r.getContext('2d', { willReadFrequently: true });
    }
    r.width = w;
    r.height = h;
    return WL.text.rasterContext;
  },
  open: function (family, px, s) {
    if (!s) return null;
    WL.text.needFaces(s, family);
    var m = WL.text.metrics(family, px, s);
    var w = Math.max(1, Math.ceil(m.width)), h = Math.max(1, Math.ceil(m.height));
    var ctx = WL.text.raster(w, h), canvas = ctx.canvas;
    ctx.font = px + 'px ' + family;
    ctx.fillStyle = '#fff';
    ctx.textBaseline = 'alphabetic';
    ctx.fillText(s, 0, Math.round(m.ascent));
    return { texture: WL.gl.newTexture(canvas), width: w, height: h };
  },
};
