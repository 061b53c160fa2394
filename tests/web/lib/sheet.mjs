// Pictures side by side at a smaller size, for a person to look at (native, browser, differences).
function shrink(pic, height) {
  const f = pic.height / height;
  const width = Math.max(1, Math.round(pic.width / f));
  const out = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const y0 = Math.floor(y * f), y1 = Math.max(y0 + 1, Math.floor((y + 1) * f));
    for (let x = 0; x < width; ++x) {
      const x0 = Math.floor(x * f), x1 = Math.max(x0 + 1, Math.floor((x + 1) * f));
      const sum = [0, 0, 0, 0];
      for (let yy = y0; yy < y1 && yy < pic.height; ++yy)
        for (let xx = x0; xx < x1 && xx < pic.width; ++xx) for (let c = 0; c < 4; ++c) sum[c] += pic.data[(yy * pic.width + xx) * 4 + c];
      const n = (Math.min(y1, pic.height) - y0) * (Math.min(x1, pic.width) - x0);
      for (let c = 0; c < 4; ++c) out[(y * width + x) * 4 + c] = Math.round(sum[c] / Math.max(1, n));
    }
  }
  return { width, height, data: out };
}

export function sideBySide(pictures, height = 600, gap = 8) {
  const small = pictures.map((p) => shrink(p, height));
  const width = small.reduce((w, p) => w + p.width, 0) + gap * (small.length - 1);
  const data = new Uint8Array(width * height * 4).fill(255);
  let left = 0;
  for (const p of small) {
    for (let y = 0; y < height; ++y) data.set(p.data.subarray(y * p.width * 4, (y + 1) * p.width * 4), (y * width + left) * 4);
    left += p.width + gap;
  }
  return { width, height, data };
}
