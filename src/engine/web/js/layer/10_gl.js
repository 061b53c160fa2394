// Renderer: textured triangles with vertex colours on WebGL (2, else 1 with 32-bit indices), normal and
// additive blending, the content area letterboxed on a canvas that fills the page.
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

  // The page's size in device pixels; true when it changed.
  fitCanvas: function () {
    var c = WL.gl.canvas, dpr = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(c.clientWidth * dpr)), h = Math.max(1, Math.round(c.clientHeight * dpr));
    if (c.width === w && c.height === h) return false;
    c.width = w;
    c.height = h;
    return true;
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
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    // The content area, clipped: nothing spills into the bars.
    var sx = Math.round(x), sy = Math.round(y), sw = Math.round(w), sh = Math.round(h);
    WL.gl.frameArea = [sx, c.height - sy - sh, sw, sh];
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(sx, c.height - sy - sh, sw, sh);
    gl.clearColor(r, g, b, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
  },

  // A frame's triangles are gathered into one vertex and one index array, with a list of runs (a run: the
  // triangles of one texture, blending and mapping), and go to the GPU in one upload each; then each run
  // is one draw call from its place in those buffers. The frame is drawn at its end, and before anything
  // reads or retargets the canvas or changes a texture.
  batch: { verts: new Float32Array(8 * 4096), idx: new Uint32Array(6 * 4096), nv: 0, ni: 0, runs: [] },
  draw: function (id, verts, idx, additive, scale, ox, oy) {
    var tex = WL.gl.white;
    if (id) {
      var entry = WL.gl.textures[id];
      if (!entry || !entry.tex) return;  // still on its way
      tex = entry.tex;
    }
    var b = WL.gl.batch, mode = additive ? 1 : 0, run = b.runs[b.runs.length - 1];
    if (!run || run.tex !== tex || run.mode !== mode || run.scale !== scale || run.ox !== ox || run.oy !== oy) {
      run = { tex: tex, mode: mode, scale: scale, ox: ox, oy: oy, start: b.ni, count: 0 };
      b.runs.push(run);
    }
    var nv = verts.length >> 3;
    if ((b.nv + nv) * 8 > b.verts.length) b.verts = WL.gl.grown(b.verts, (b.nv + nv) * 8, b.nv * 8);
    if (b.ni + idx.length > b.idx.length) b.idx = WL.gl.grown(b.idx, b.ni + idx.length, b.ni);
    b.verts.set(verts, b.nv * 8);
    var base = b.nv, out = b.idx, at = b.ni;
    for (var i = 0; i < idx.length; i++) out[at + i] = idx[i] + base;
    b.nv += nv;
    b.ni += idx.length;
    run.count += idx.length;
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
      gl.drawElements(gl.TRIANGLES, run.count, gl.UNSIGNED_INT, run.start * 4);
      WL.gl.drawCalls++;
    }
    b.nv = 0;
    b.ni = 0;
    b.runs.length = 0;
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
    if (WL.gl.frameArea) {
      gl.enable(gl.SCISSOR_TEST);
      gl.scissor.apply(gl, WL.gl.frameArea);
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
