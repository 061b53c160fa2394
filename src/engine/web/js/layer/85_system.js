// What the browser tells about the device, in the form a phone's system gives it: the platform and model
// name from the user agent, the canvas's size in device pixels, the language preference (with the script
// subtag a phone adds to Chinese: zh-TW is reported as zh-Hant-TW, zh-CN as zh-Hans-CN) and a country.
WL.system = {
  isTouchDevice: function () {
    return (navigator.maxTouchPoints || 0) > 0 && /Mobi|Android|iPhone|iPad|iPod|Tablet/.test(navigator.userAgent) ||
           /Macintosh/.test(navigator.userAgent) && (navigator.maxTouchPoints || 0) > 1;
  },
  model: function () {
    var ua = navigator.userAgent;
    if (/iPad/.test(ua) || (/Macintosh/.test(ua) && (navigator.maxTouchPoints || 0) > 1)) return ['ios', 'iPad'];
    if (/iPhone/.test(ua)) return ['ios', 'iPhone'];
    if (/iPod/.test(ua)) return ['ios', 'iPod touch'];
    var m = /Android[^;)]*;\s*([^;)]+?)(?:\s+Build\/[^;)]*)?\)/.exec(ua);
    if (/Android/.test(ua)) return ['android', m && m[1] !== 'K' && m[1] !== 'wv' ? m[1] : 'Android'];
    return ['desktop', 'Desktop'];
  },
  language: function () {
    var tag = (navigator.languages && navigator.languages[0]) || navigator.language || 'en-US';
    var m = /^zh[-_]([A-Za-z]{2})$/.exec(tag);
    if (m) {
      var region = m[1].toUpperCase();
      var script = region === 'TW' || region === 'HK' || region === 'MO' ? 'Hant' : 'Hans';
      tag = 'zh-' + script + '-' + region;
    }
    return tag;
  },
  country: function (tag) {
    var parts = tag.split(/[-_]/);
    for (var i = parts.length - 1; i > 0; i--) if (/^[A-Za-z]{2}$/.test(parts[i])) return parts[i].toUpperCase();
    return 'US';
  },
  info: function () {
    var pm = WL.system.model(), lang = WL.system.language(), size = WL.gl.pixelSize();
    return { platform: pm[0], model: pm[1], pixelWidth: size[0], pixelHeight: size[1], deviceName: WL.settings.deviceName,
             safeInsets: WL.gl.safe,
             language: lang, country: WL.system.country(lang) };
  },
};
