// Texts: the browser's canvas text in our own font files, loaded as web fonts, with the system's fonts
// after them in the family list for characters our files lack. Faces for further scripts load the first
// time a text needs them; every face that arrives bumps `generation`, and the renderer then draws its
// texts again.
WL.text = {
  generation: 0,
  // family -> file under fonts/, and the characters it is for (faces with a range load when needed).
  faces: [
    { family: 'wl-regular', file: 'fonts/regular.ttf' },
    { family: 'wl-bold', file: 'fonts/bold.ttf' },
    { family: 'wl-cjk-tc', file: 'fonts/cjk_tc.otf' },
    { family: 'wl-cjk-sc', file: 'fonts/cjk_sc.otf' },
    { family: 'wl-thai', file: 'fonts/thai.ttf', range: 'U+0E00-0E7F', test: /[\u0E00-\u0E7F]/ },
    { family: 'wl-arabic', file: 'fonts/arabic.ttf', range: 'U+0600-06FF, U+0750-077F, U+FB50-FDFF, U+FE70-FEFF',
      test: /[\u0600-\u06FF\u0750-\u077F\uFB50-\uFDFF\uFE70-\uFEFF]/ },
  ],

  // Registers every face; resolves when those without a range are in (a face that fails is reported and
  // left to the system's fonts).
  loadFonts: function () {
    var eager = [];
    WL.text.faces.forEach(function (f) {
      if (!WL.manifest[f.file]) return;
      var desc = f.range ? { unicodeRange: f.range } : {};
      f.face = new FontFace(f.family, 'url(' + WL.assetUrl(f.file) + ')', desc);
      document.fonts.add(f.face);
      if (!f.range) eager.push(WL.text.loadFace(f));
    });
    return Promise.all(eager);
  },
  loadFace: function (f) {
    if (f.loading) return f.loading;
    f.loading = WL.track(f.face.load().then(function () {
      WL.text.generation++;
    }, function (e) {
      WL.page.console('cannot load font ' + f.file + ': ' + e);
    }));
    return f.loading;
  },
  needFaces: function (s) {
    WL.text.faces.forEach(function (f) {
      if (f.test && f.face && !f.loading && f.test.test(s)) WL.text.loadFace(f);
    });
  },

  ctx: function () {
    if (!WL.text.canvas) {
      WL.text.canvas = document.createElement('canvas');
      WL.text.context = WL.text.canvas.getContext('2d', { willReadFrequently: false });
    }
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
    WL.text.needFaces(s);
    var m = WL.text.metrics(family, px, s);
    return [m.width, m.height];
  },
  open: function (family, px, s) {
    if (!s) return null;
    WL.text.needFaces(s);
    var m = WL.text.metrics(family, px, s);
    var w = Math.max(1, Math.ceil(m.width)), h = Math.max(1, Math.ceil(m.height));
    var canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    var ctx = canvas.getContext('2d');
    ctx.font = px + 'px ' + family;
    ctx.fillStyle = '#fff';
    ctx.textBaseline = 'alphabetic';
    ctx.fillText(s, 0, Math.round(m.ascent));
    return { texture: WL.gl.newTexture(canvas), width: w, height: h };
  },
};
