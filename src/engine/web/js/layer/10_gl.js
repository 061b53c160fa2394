// Renderer: textured triangles with vertex colours on WebGL (2, else 1 with 32-bit indices), normal and
// additive blending, the content area letterboxed on a canvas that fills the page.
//
// The bars beside the content area are the screen's own: they are cleared in the frame's colour, and a
// picture or rectangle that covers the whole content area (a screen's background, a full-screen
// advert's shade) goes on into them, mirrored at its edges (WebGL 2) or drawn out from its edge rows.
// Nothing else is drawn outside the content area.
WL.gl = {
  canvas: null,
  gl: null,
  textures: [null],   // id -> {tex: WebGLTexture or null while its picture is on the way}
  freeIds: [],
  target: null,       // offscreen target while a picture is drawn for a JPEG file
  frameArea: null,

  // Sets the context up once: the page does it in start steps of its own, before the program asks.
  // compile() gets the context and starts the shaders; where the browser compiles them in the background
  // (KHR_parallel_shader_compile) compiled() tells when they are done, and init() only then checks and
  // uses them, so no start step waits for a compiler. init() does whatever is still to do.
  init: function () {
    if (WL.gl.started === undefined) WL.gl.started = WL.gl.compile() && WL.gl.setUp();
    return WL.gl.started;
  },
  compile: function () {
    if (WL.gl.program) return true;
    var c = WL.gl.canvas;
    var opts = { alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
                 preserveDrawingBuffer: false };
    var gl = c.getContext('webgl2', opts);
    if (!gl) {
      gl = c.getContext('webgl', opts);
      if (!gl || !gl.getExtension('OES_element_index_uint')) return false;
    }
    WL.gl.gl = gl;
    WL.gl.parallel = gl.getExtension('KHR_parallel_shader_compile');
    var vs = 'attribute vec2 p; attribute vec2 t; attribute vec4 c; uniform vec3 m; uniform vec3 s;' +
             'varying vec2 vt; varying vec4 vc;' +
             'void main() { vec2 px = p * m.x + m.yz; vec2 q = px / s.xy * 2.0 - 1.0;' +
             ' gl_Position = vec4(q.x, q.y * s.z, 0.0, 1.0); vt = t; vc = c; }';
    var fs = 'precision mediump float; uniform sampler2D tex; varying vec2 vt; varying vec4 vc;' +
             'void main() { gl_FragColor = texture2D(tex, vt) * vc; }';
    var shader = function (type, src) {
      var sh = gl.createShader(type);
      gl.shaderSource(sh, src);
      gl.compileShader(sh);
      return sh;
    };
    var prog = gl.createProgram();
    WL.gl.shaders = [shader(gl.VERTEX_SHADER, vs), shader(gl.FRAGMENT_SHADER, fs)];
    gl.attachShader(prog, WL.gl.shaders[0]);
    gl.attachShader(prog, WL.gl.shaders[1]);
    gl.bindAttribLocation(prog, 0, 'p');
    gl.bindAttribLocation(prog, 1, 't');
    gl.bindAttribLocation(prog, 2, 'c');
    gl.linkProgram(prog);
    WL.gl.program = prog;
    return true;
  },
  // True once the shaders can be used without waiting (always, where the browser cannot say).
  compiled: function () {
    var ext = WL.gl.parallel;
    return !ext || !WL.gl.program || WL.gl.gl.getProgramParameter(WL.gl.program, ext.COMPLETION_STATUS_KHR) !== false;
  },
  setUp: function () {
    var c = WL.gl.canvas, gl = WL.gl.gl, prog = WL.gl.program;
    // A phone may take the GPU back while the page is away. Every texture is gone then; the documents
    // are already saved, so once the browser gives a context again the page starts afresh.
    c.addEventListener('webglcontextlost', function (e) {
      e.preventDefault();
      WL.page.console('the graphics context was lost; the page starts again when it is back');
    });
    c.addEventListener('webglcontextrestored', function () {
      var waitMs = 3000;  // a store that cannot be written keeps no one waiting for long
      Promise.race([WL.files.settled(), new Promise(function (ok) { setTimeout(ok, waitMs); })])
        .then(function () { location.reload(); });
    });
    WL.gl.shaders.forEach(function (sh) {
      if (!gl.getShaderParameter(sh, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(sh));
    });
    if (!gl.getProgramParameter(prog, gl.LINK_STATUS)) return false;
    gl.useProgram(prog);
    WL.gl.uMap = gl.getUniformLocation(prog, 'm');
    WL.gl.uSize = gl.getUniformLocation(prog, 's');
    gl.uniform1i(gl.getUniformLocation(prog, 'tex'), 0);
    WL.gl.vbo = gl.createBuffer();
    WL.gl.ibo = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, WL.gl.vbo);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, WL.gl.ibo);
    gl.enableVertexAttribArray(0);
    gl.enableVertexAttribArray(1);
    gl.enableVertexAttribArray(2);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 32, 0);
    gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 32, 8);
    gl.vertexAttribPointer(2, 4, gl.FLOAT, false, 32, 16);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.enable(gl.BLEND);
    // Plain colour draws sample one white texel.
    WL.gl.white = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, WL.gl.white);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([255, 255, 255, 255]));
    WL.gl.bound = WL.gl.white;
    WL.gl.blend = -1;
    WL.gl.map = [];
    return true;
  },

  pixelSize: function () { return [WL.gl.canvas.width, WL.gl.canvas.height]; },

  // A texture id whose picture comes later (fill), or now.
  newTexture: function (source) {
    var id = WL.gl.freeIds.length ? WL.gl.freeIds.pop() : WL.gl.textures.length;
    WL.gl.textures[id] = { tex: null };
    if (source) WL.gl.fill(id, source);
    return id;
  },
  fill: function (id, source) {
    var entry = WL.gl.textures[id], gl = WL.gl.gl;
    if (!entry) return;
    WL.gl.flush();
    var tex = entry.tex || gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, tex);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
    tex.wlMirrored = false;
    entry.tex = tex;
    WL.gl.bound = tex;
  },
  freeTexture: function (id) {
    var entry = WL.gl.textures[id];
    if (!entry) return;
    WL.gl.flush();
    if (entry.tex) WL.gl.gl.deleteTexture(entry.tex);
    if (WL.gl.bound === entry.tex) WL.gl.bound = null;
    WL.gl.textures[id] = null;
    WL.gl.freeIds.push(id);
  },
  textureCount: function () {
    return WL.gl.textures.filter(function (t) { return t && t.tex; }).length;
  },

  // The page's size in device pixels, and the safe area's insets; true when either changed.
  fitCanvas: function () {
    var c = WL.gl.canvas, dpr = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(c.clientWidth * dpr)), h = Math.max(1, Math.round(c.clientHeight * dpr));
    var safe = WL.gl.measureSafeInsets(dpr);
    if (c.width === w && c.height === h && safe.join() === WL.gl.safe.join()) return false;
    c.width = w;
    c.height = h;
    WL.gl.safe = safe;
    return true;
  },
  // [left, top, right, bottom] in device pixels: where a notch, rounded corners or a home indicator lie
  // over the canvas (which fills the page). The content keeps clear of them; the bars go on under them.
  safe: [0, 0, 0, 0],
  measureSafeInsets: function (dpr) {
    var probe = WL.gl.safeProbe;
    if (!probe) {
      probe = WL.gl.safeProbe = document.createElement('div');
      probe.setAttribute('aria-hidden', 'true');
      probe.style.cssText = 'position: fixed; left: 0; top: 0; width: 0; height: 0; visibility: hidden; ' +
        'pointer-events: none; padding: env(safe-area-inset-top, 0px) env(safe-area-inset-right, 0px) ' +
        'env(safe-area-inset-bottom, 0px) env(safe-area-inset-left, 0px);';
      document.body.appendChild(probe);
    }
    var s = getComputedStyle(probe);
    return [s.paddingLeft, s.paddingTop, s.paddingRight, s.paddingBottom].map(function (v) {
      return Math.max(0, Math.round((parseFloat(v) || 0) * dpr));
    });
  },

  useTarget: function (w, h, flip) {
    var gl = WL.gl.gl;
    WL.gl.flush();
    gl.viewport(0, 0, w, h);
    gl.uniform3f(WL.gl.uSize, w, h, flip ? -1 : 1);
  },

  beginFrame: function (r, g, b, x, y, w, h) {
    var gl = WL.gl.gl, c = WL.gl.canvas;
    WL.gl.flush();
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    WL.gl.useTarget(c.width, c.height, true);
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(r, g, b, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    // The content area, clipped: only backgrounds go on into the bars.
    var sx = Math.round(x), sy = Math.round(y), sw = Math.round(w), sh = Math.round(h);
    var gy = c.height - sy - sh, area = WL.gl.frameArea;
    // The same area as the frame before (every frame but a resize's): its bars are those worked out then.
    if (!area || area[0] !== sx || area[1] !== gy || area[2] !== sw || area[3] !== sh || area[4] !== c.width || area[5] !== c.height) {
      WL.gl.frameArea = [sx, gy, sw, sh, c.width, c.height];  // the scissor box, then the canvas size
      // Each bar takes in the content area's edge row too, which the content covers only in part when
      // its edge falls inside a pixel.
      WL.gl.bars = [[0, 0, sx + 1, c.height, sx], [sx + sw - 1, 0, c.width - sx - sw + 1, c.height, c.width - sx - sw],
                    [0, 0, c.width, gy + 1, gy], [0, gy + sh - 1, c.width, c.height - gy - sh + 1, c.height - gy - sh]]
        .filter(function (b) { return b.pop() > 0; });
    }
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(sx, gy, sw, sh);
  },

  // A frame's triangles are gathered into one vertex and one index array, with a list of runs (a run: the
  // triangles of one texture, blending and mapping), and go to the GPU in one upload each; then each run
  // is one draw call from its place in those buffers. The frame is drawn at its end, and before anything
  // reads or retargets the canvas or changes a texture.
  batch: { verts: new Float32Array(8 * 4096), idx: new Uint32Array(6 * 4096), nv: 0, ni: 0, runs: [] },

  // A quad (`nv` vertices of `verts` from `at`, `ni` indices) that covers the whole content area,
  // axis-aligned, with a texture mapped along its sides: its edges and texture coordinates ({x0, y0, x1,
  // y1, u0, v0, u1, v1}), else null.
  coveringQuad: function (verts, at, nv, ni) {
    if (ni !== 6 || nv !== 4) return null;
    // Most quads are a screen's small pictures and texts: their extent says so without a list made.
    var area = WL.page.area, tol = 0.5, a = at;
    var x0 = Math.min(verts[a], verts[a + 8], verts[a + 16], verts[a + 24]),
        x1 = Math.max(verts[a], verts[a + 8], verts[a + 16], verts[a + 24]);
    if (x1 - x0 < area.width - tol) return null;
    var y0 = Math.min(verts[a + 1], verts[a + 9], verts[a + 17], verts[a + 25]),
        y1 = Math.max(verts[a + 1], verts[a + 9], verts[a + 17], verts[a + 25]);
    if (y1 - y0 < area.height - tol) return null;
    var q = { x0: x0, y0: y0, x1: x1, y1: y1, u0: NaN, v0: NaN, u1: NaN, v1: NaN };
    for (var i = 0; i < 4; i++) {
      var o = a + i * 8, atX0 = Math.abs(verts[o] - x0) < 1e-3, atY0 = Math.abs(verts[o + 1] - y0) < 1e-3;
      if (!atX0 && Math.abs(verts[o] - x1) >= 1e-3 || !atY0 && Math.abs(verts[o + 1] - y1) >= 1e-3) return null;
      var u = atX0 ? 'u0' : 'u1', v = atY0 ? 'v0' : 'v1';
      if (!isNaN(q[u]) && q[u] !== verts[o + 2] || !isNaN(q[v]) && q[v] !== verts[o + 3]) return null;
      q[u] = verts[o + 2];
      q[v] = verts[o + 3];
    }
    return q;
  },

  // The covering quad drawn on over the whole canvas, seen only in the bars.
  drawIntoBars: function (q, verts, at, scale, ox, oy) {
    var gl = WL.gl.gl, c = WL.gl.canvas;
    var X0 = -ox / scale, X1 = (c.width - ox) / scale, Y0 = -oy / scale, Y1 = (c.height - oy) / scale;
    var du = (q.u1 - q.u0) / (q.x1 - q.x0), dv = (q.v1 - q.v0) / (q.y1 - q.y0);
    var out = WL.gl.barQuad, corners = WL.gl.barCorners;
    corners[0] = X0; corners[1] = Y0; corners[2] = X1; corners[3] = Y0;
    corners[4] = X1; corners[5] = Y1; corners[6] = X0; corners[7] = Y1;
    for (var i = 0; i < 4; i++) {
      var o = i * 8, px = corners[i * 2], py = corners[i * 2 + 1];
      out[o] = px;
      out[o + 1] = py;
      out[o + 2] = q.u0 + (px - q.x0) * du;
      out[o + 3] = q.v0 + (py - q.y0) * dv;
      out[o + 4] = verts[at + 4];
      out[o + 5] = verts[at + 5];
      out[o + 6] = verts[at + 6];
      out[o + 7] = verts[at + 7];
    }
    // Mirrored, a texture samples the same inside its edges as clamped (the edge texel's mirror is
    // itself), so a background keeps the mirroring once it has it rather than switching every frame.
    var tex = WL.gl.bound;
    if (WL.gl.mirrors() && tex && !tex.wlMirrored) {
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.MIRRORED_REPEAT);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.MIRRORED_REPEAT);
      tex.wlMirrored = true;
    }
    gl.bufferData(gl.ARRAY_BUFFER, out, gl.STREAM_DRAW);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, WL.gl.QUAD, gl.STREAM_DRAW);
    WL.gl.bars.forEach(function (b) {
      gl.scissor(b[0], b[1], b[2], b[3]);
      gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_INT, 0);
    });
    var area = WL.gl.frameArea;
    gl.scissor(area[0], area[1], area[2], area[3]);
  },
  barQuad: new Float32Array(32),
  barCorners: new Float32Array(8),
  mirrors: function () {
    if (WL.gl.mirroring === undefined)
      WL.gl.mirroring = typeof WebGL2RenderingContext !== 'undefined' && WL.gl.gl instanceof WebGL2RenderingContext;
    return WL.gl.mirroring;
  },
  QUAD: new Uint32Array([0, 1, 2, 0, 2, 3]),
  bars: [],

  // `nv` vertices of eight floats from `verts[vat]`, `ni` indices from `idx[iat]` (the program's memory,
  // read in place: a frame of many small draws makes no garbage).
  draw: function (id, verts, vat, nv, idx, iat, ni, additive, scale, ox, oy) {
    var tex = WL.gl.white;
    if (id) {
      var entry = WL.gl.textures[id];
      if (!entry || !entry.tex) return;  // still on its way
      tex = entry.tex;
    }
    var b = WL.gl.batch, mode = additive ? 1 : 0;
    if (!WL.gl.target && WL.gl.bars.length) {
      // A covering quad goes into the bars in its place among the frame's triangles: what is gathered
      // before it is drawn first.
      var q = WL.gl.coveringQuad(verts, vat, nv, ni);
      if (q) {
        WL.gl.flush();
        WL.gl.useRun({ tex: tex, mode: mode, scale: scale, ox: ox, oy: oy });
        WL.gl.drawIntoBars(q, verts, vat, scale, ox, oy);
      }
    }
    var run = b.runs[b.runs.length - 1];
    if (!run || run.tex !== tex || run.mode !== mode || run.scale !== scale || run.ox !== ox || run.oy !== oy) {
      run = { tex: tex, mode: mode, scale: scale, ox: ox, oy: oy, start: b.ni, count: 0 };
      b.runs.push(run);
    }
    if ((b.nv + nv) * 8 > b.verts.length) b.verts = WL.gl.grown(b.verts, (b.nv + nv) * 8, b.nv * 8);
    if (b.ni + ni > b.idx.length) b.idx = WL.gl.grown(b.idx, b.ni + ni, b.ni);
    var vout = b.verts, vto = b.nv * 8, nf = nv * 8;
    for (var f = 0; f < nf; f++) vout[vto + f] = verts[vat + f];
    var base = b.nv, out = b.idx, at = b.ni;
    for (var i = 0; i < ni; i++) out[at + i] = idx[iat + i] + base;
    b.nv += nv;
    b.ni += ni;
    run.count += ni;
  },
  grown: function (array, need, keep) {
    var bigger = new array.constructor(Math.max(need, array.length * 2));
    bigger.set(array.subarray(0, keep));
    return bigger;
  },
  flush: function () {
    var b = WL.gl.batch, gl = WL.gl.gl;
    if (b.ni === 0) return;
    gl.bufferData(gl.ARRAY_BUFFER, b.verts.subarray(0, b.nv * 8), gl.STREAM_DRAW);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, b.idx.subarray(0, b.ni), gl.STREAM_DRAW);
    for (var r = 0; r < b.runs.length; r++) {
      var run = b.runs[r];
      WL.gl.useRun(run);
      gl.drawElements(gl.TRIANGLES, run.count, gl.UNSIGNED_INT, run.start * 4);
      WL.gl.drawCalls++;
    }
    b.nv = 0;
    b.ni = 0;
    b.runs.length = 0;
  },
  // The texture, blending and mapping of a run, set where they differ from what is set.
  useRun: function (run) {
    var gl = WL.gl.gl;
    if (run.tex !== WL.gl.bound) {
      gl.bindTexture(gl.TEXTURE_2D, run.tex);
      WL.gl.bound = run.tex;
    }
    if (run.mode !== WL.gl.blend) {
      if (run.mode) gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE, gl.ZERO, gl.ONE);
      else gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
      WL.gl.blend = run.mode;
    }
    var m = WL.gl.map;
    if (m[0] !== run.scale || m[1] !== run.ox || m[2] !== run.oy) {
      gl.uniform3f(WL.gl.uMap, run.scale, run.ox, run.oy);
      WL.gl.map = [run.scale, run.ox, run.oy];
    }
  },
  drawCalls: 0,
  endFrame: function () { WL.gl.flush(); },

  // The canvas as PNG bytes: call right after a frame was drawn, in the same task.
  pngBytes: function () {
    WL.gl.flush();
    return WL.dataUrlBytes(WL.gl.canvas.toDataURL('image/png'));
  },
  savePng: function (path) { return WL.writeFileAtomic(path, WL.gl.pngBytes()); },

  offscreenBegin: function (w, h) {
    var gl = WL.gl.gl;
    WL.gl.flush();
    var tex = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, tex);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    WL.gl.bound = tex;
    var fb = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, tex, 0);
    if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) {
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.deleteFramebuffer(fb);
      gl.deleteTexture(tex);
      return false;
    }
    WL.gl.target = { fb: fb, tex: tex, w: w, h: h };
    WL.gl.useTarget(w, h, false);
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(1, 1, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    return true;
  },

  offscreenEndJpeg: function (path, quality) {
    var gl = WL.gl.gl, t = WL.gl.target;
    if (!t) return false;
    WL.gl.flush();
    var px = new Uint8Array(t.w * t.h * 4);
    gl.readPixels(0, 0, t.w, t.h, gl.RGBA, gl.UNSIGNED_BYTE, px);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.deleteFramebuffer(t.fb);
    gl.deleteTexture(t.tex);
    WL.gl.bound = null;
    WL.gl.target = null;
    var c = WL.gl.canvas;
    WL.gl.useTarget(c.width, c.height, true);
    var area = WL.gl.frameArea;
    if (area) {
      gl.enable(gl.SCISSOR_TEST);
      gl.scissor(area[0], area[1], area[2], area[3]);
    }
    var canvas = document.createElement('canvas');
    canvas.width = t.w;
    canvas.height = t.h;
    var ctx = canvas.getContext('2d');
    var img = ctx.createImageData(t.w, t.h), row = t.w * 4;
    for (var y = 0; y < t.h; y++) img.data.set(px.subarray(y * row, (y + 1) * row), row * y);
    ctx.putImageData(img, 0, 0);
    var ok = WL.writeFileAtomic(path, WL.dataUrlBytes(canvas.toDataURL('image/jpeg', quality / 100)));
    if (ok) WL.pictures.ready(path, canvas);
    return ok;
  },
};
