// The same scripted moments shot by the native headless program and by the page in the browser, on the
// same device size, both without adverts (the headless program's adverts are not drawn): the pictures must agree within the tolerance of lib/compare.mjs (text may be
// rasterised differently; layout, pictures and colours may not differ). The pictures and their
// differences are written to the output folder for a person to look at.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { before, describe, it } from 'node:test';
import { promisify } from 'node:util';
import { comparePictures, kDefaultTolerance } from './lib/compare.mjs';
import { env } from './lib/env.mjs';
import { decodePng, encodePng } from './lib/png.mjs';
import { pixelSize, profiles } from './lib/profiles.mjs';
import { sideBySide } from './lib/sheet.mjs';
import { servedChromium } from './lib/suite.mjs';
import { kMoments, kSeed, momentsScript } from './moments.mjs';

const run = promisify(execFile);
const kScriptLimitMs = 240000;
// The native program draws with SDL's software renderer, which left out the swaying (rotated) card
// picture on the tablet at 5 pixels a unit, 650 pixels wide, and drew it at 4. Natively the device is
// shot at most at 4 pixels a unit, the same shape and the same "@4x" pictures; the comparison works in
// content units, so the sizes need not match.
const kNativeMaxFactor = 4;

function nativePixelSize(profile) {
  const { width, height } = pixelSize(profile);
  const factor = Math.min(width / profile.content.width, height / profile.content.height);
  const shrink = Math.min(1, kNativeMaxFactor / factor);
  return { width: Math.round(width * shrink), height: Math.round(height * shrink) };
}

// The native program's shots of the moments on `profile`'s device, as { name: picture }.
async function nativeShots(profile, rankingUrl) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-native-'));
  try {
    fs.mkdirSync(path.join(dir, 'documents'));
    fs.writeFileSync(path.join(dir, 'moments.script'), momentsScript(profile.content));
    const { width, height } = nativePixelSize(profile);
    await run(
      env.wordlark,
      ['--headless', '--seed', String(kSeed), '--platform', profile.platform, '--device', profile.model, `${width}x${height}`,
        '--documents', path.join(dir, 'documents'),
        '--resources', env.assets, '--ranking-url', rankingUrl, '--script', 'moments.script'],
      { cwd: dir, timeout: kScriptLimitMs, env: { ...process.env, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'dummy', WORDLARK_ADS: 'off' } },
    );
    return Object.fromEntries(kMoments.map((m) => [m, decodePng(fs.readFileSync(path.join(dir, `${m}.png`)))]));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The letterboxed content area of a picture, less its edge pixels (which the content covers only in
// part). The bars are left out: the page fills them with the screen's own background, the native program
// leaves them black.
function contentArea(picture, content) {
  const factor = Math.min(picture.width / content.width, picture.height / content.height);
  const x0 = Math.ceil((picture.width - content.width * factor) / 2) + 1;
  const y0 = Math.ceil((picture.height - content.height * factor) / 2) + 1;
  const w = picture.width - 2 * x0, h = picture.height - 2 * y0;
  const data = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; y++) {
    const from = ((y0 + y) * picture.width + x0) * 4;
    data.set(picture.data.subarray(from, from + w * 4), y * w * 4);
  }
  return { width: w, height: h, data };
}
// A picture's size in content units.
function canvasUnits(picture, content) {
  const factor = Math.min(picture.width / content.width, picture.height / content.height);
  return { width: picture.width / factor, height: picture.height / factor };
}

for (const profile of profiles) {
  describe(`native and browser pictures of the same moments on a ${profile.name}`, { concurrency: false }, () => {
    const served = servedChromium();
    let native, web;

    before(async () => {
      native = await nativeShots(profile, served.url());
      const page = await served.open(profile, `?seed=${kSeed}&ads=off&script=${encodeURIComponent(momentsScript(profile.content))}`);
      web = await page.scriptShots(kMoments, kScriptLimitMs);
      fs.mkdirSync(env.outDir, { recursive: true });
    });

    for (const moment of kMoments) {
      it(`${moment}: the pictures agree`, (t) => {
        assert.ok(web[moment], `the page took no shot "${moment}"`);
        const a = contentArea(native[moment], profile.content), b = contentArea(web[moment], profile.content);
        const result = comparePictures(a, b, canvasUnits(b, profile.content), kDefaultTolerance);
        const stem = path.join(env.outDir, `${profile.name}_${moment}`);
        if (result.diff) fs.writeFileSync(`${stem}.png`, encodePng(sideBySide([a, b, result.diff])));
        if (result.share !== undefined) {
          t.diagnostic(`${(result.share * 100).toFixed(2)} % of ${result.blocks} blocks differ, worst block ${result.worst.toFixed(0)}`);
        }
        if (!result.agree) {
          fs.writeFileSync(`${stem}_native.png`, encodePng(a));
          fs.writeFileSync(`${stem}_browser.png`, encodePng(b));
        }
        assert.ok(
          result.agree,
          result.reason ??
            `${(result.share * 100).toFixed(2)} % of the blocks differ (at most ${kDefaultTolerance.maxDifferingShare * 100} %), ` +
              `worst ${result.worst.toFixed(0)}: native, browser and differences in ${stem}.png`,
        );
      });
    }
  });
}
