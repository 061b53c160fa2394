// HTTP on fetch: one time-out for the whole exchange, a cap on the answer's body, http and https only.
// The answer goes back to the program, which hands it out at its next frame.
WL.http = {
  inFlight: 0,
  send: function (id, method, url, body, headers, timeoutMs, maxBytes) {
    var ctrl = new AbortController(), why = '';
    var timer = setTimeout(function () { why = 'Timeout was reached'; ctrl.abort(); }, timeoutMs);
    var init = { method: method, headers: headers, signal: ctrl.signal, credentials: 'same-origin', cache: 'no-store' };
    if (method !== 'GET' && method !== 'HEAD') init.body = body;
    WL.http.inFlight++;
    var done = function (networkError, status, bytes, error) {
      clearTimeout(timer);
      WL.http.inFlight--;
      var n = bytes ? bytes.length : 0, p = n ? _malloc(n) : 0;
      if (n) HEAPU8.set(bytes, p);
      WL.withCString(error, function (e) { _wl_on_http_answer(id, networkError ? 1 : 0, status, p, n, e); });
      if (p) _free(p);
    };
    var protocol = '';
    try { protocol = new URL(url, location.href).protocol; } catch (e) { protocol = ''; }
    if (protocol !== 'http:' && protocol !== 'https:') {
      setTimeout(function () { done(true, 0, null, 'unsupported address ' + url); }, 0);
      return;
    }
    fetch(url, init).then(function (resp) {
      var reader = resp.body ? resp.body.getReader() : null, parts = [], total = 0;
      if (!reader) return { status: resp.status, bytes: new Uint8Array(0) };
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var out = new Uint8Array(total), at = 0;
            parts.forEach(function (p) { out.set(p, at); at += p.length; });
            return { status: resp.status, bytes: out };
          }
          total += r.value.length;
          if (total > maxBytes) {
            why = 'answer too large';
            ctrl.abort();
            throw new Error(why);
          }
          parts.push(r.value);
          return pump();
        });
      }
      return pump();
    }).then(function (r) {
      done(false, r.status, r.bytes, '');
    }, function (e) {
      done(true, 0, null, why || (e && e.message) || 'network error');
    });
  },
};
