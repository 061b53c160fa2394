// The camera: a file input with capture (the phone's camera, or its photo library where the phone offers
// it), or the webcam on a computer that has one. The picture is decoded by the browser, scaled so its
// longer side is at most MAX_SIDE pixels, written as a JPEG file into the temporary folder, and its
// path goes back to the program; a cancelled choice answers with nothing.
WL.camera = {
  MAX_SIDE: 1280,
  QUALITY: 0.9,

  answer: function (id, path) {
    WL.withCString(path, function (p) { _wl_on_camera(id, p); });
  },

  capture: function (id, folder) {
    var webcam = navigator.mediaDevices && navigator.mediaDevices.getUserMedia && !WL.system.isTouchDevice();
    if (webcam) WL.camera.fromWebcam(id, folder);
    else WL.camera.fromFile(id, folder, true);
  },

  fromFile: function (id, folder, capture) {
    var input = document.createElement('input'), answered = false;
    input.type = 'file';
    input.accept = 'image/*';
    if (capture) input.setAttribute('capture', 'user');
    input.style.display = 'none';
    document.body.appendChild(input);
    var finish = function (path) {
      if (answered) return;
      answered = true;
      input.remove();
      WL.camera.answer(id, path);
    };
    input.addEventListener('change', function () {
      var file = input.files && input.files[0];
      if (!file) return finish(null);
      createImageBitmap(file).then(function (bitmap) {
        finish(WL.camera.store(id, folder, bitmap));
      }, function (e) {
        WL.page.console('the picture cannot be read: ' + e);
        finish(null);
      });
    });
    input.addEventListener('cancel', function () { finish(null); });
    // The camera button acts when pressed down; the browser opens a chooser only for the user's own touch.
    WL.input.whenUserActive(function () { input.click(); });
  },

  // Writes a picture (bitmap, video frame or canvas) scaled down, and keeps it decoded for the renderer.
  store: function (id, folder, source) {
    var w = source.videoWidth || source.width, h = source.videoHeight || source.height;
    var k = Math.min(1, WL.camera.MAX_SIDE / Math.max(w, h));
    var canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(w * k));
    canvas.height = Math.max(1, Math.round(h * k));
    canvas.getContext('2d').drawImage(source, 0, 0, canvas.width, canvas.height);
    if (source.close) source.close();
    var path = folder + '/camera-' + id + '.jpg';
    if (!WL.writeFileAtomic(path, WL.dataUrlBytes(canvas.toDataURL('image/jpeg', WL.camera.QUALITY)))) return null;
    WL.pictures.ready(path, canvas);
    return path;
  },

  // The webcam: a live picture over the page with "Take", "File" and "Cancel".
  fromWebcam: function (id, folder) {
    var panel = WL.element('camera');
    var video = panel.querySelector('video');
    var stream = null;
    var close = function () {
      panel.hidden = true;
      if (stream) stream.getTracks().forEach(function (t) { t.stop(); });
      video.srcObject = null;
      panel.querySelectorAll('button').forEach(function (b) { b.onclick = null; });
    };
    panel.querySelector('[data-act=take]').onclick = function () {
      var path = video.videoWidth ? WL.camera.store(id, folder, video) : null;
      close();
      WL.camera.answer(id, path);
    };
    panel.querySelector('[data-act=file]').onclick = function () {
      close();
      WL.camera.fromFile(id, folder, false);
    };
    panel.querySelector('[data-act=cancel]').onclick = function () {
      close();
      WL.camera.answer(id, null);
    };
    navigator.mediaDevices.getUserMedia({ video: { facingMode: 'user' }, audio: false }).then(function (s) {
      stream = s;
      video.srcObject = s;
      panel.hidden = false;
      return video.play();
    }).catch(function () {
      // No webcam, or not allowed: the file chooser instead.
      close();
      WL.camera.fromFile(id, folder, false);
    });
  },
};
