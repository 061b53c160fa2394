// The web build in headless Chromium on the phone profile: what the page downloads before the first menu
// frame, the compressed size of its wasm and JavaScript, and the cost of a frame (update and draw) on every
// screen, as it runs and with the CPU slowed 6 times (a low-end phone; Chromium's own throttling). Prints
// one line a figure, `web: NAME VALUE...`, which tools/bench.sh puts in its summary.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launchChromium } from '../../tests/web/lib/chromium.mjs';
import { env } from '../../tests/web/lib/env.mjs';
import { phone } from '../../tests/web/lib/profiles.mjs';
import { Rankd } from '../../tests/web/lib/rankd.mjs';
import { spots } from '../../tests/web/lib/visit.mjs';
import { profileTab, WordlarkPage } from '../../tests/web/lib/wordlark_page.mjs';

const kFrames = Number(process.env.WORDLARK_WEB_BENCH_FRAMES || 300);
const kSlowCpu = 6;

function pct(values, p) {
  if (!values.length) return NaN;
  const v = [...values].sort((a, b) => a - b);
  return v[Math.min(v.length - 1, Math.round(p * (v.length - 1)))];
}

// gzip -9 of every .wasm and .js of the build, as a server that compresses would send them.
function compressedCodeSize(dir) {
  let raw = 0, packed = 0;
  for (const f of fs.readdirSync(dir)) {
    if (!/\.(wasm|js)$/.test(f)) continue;
    const bytes = fs.readFileSync(path.join(dir, f));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, packed };
}

// Opens the page in a fresh profile and adds up the bytes of every response that had arrived when the
// first menu frame was drawn.
async function firstMenuDownload(browser, url) {
  const page = await profileTab(browser, phone);
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  let bytes = 0, files = 0, ready = false;
  cdp.on('Network.loadingFinished', (e) => {
    if (ready) return;
    bytes += e.encodedDataLength;
    files += 1;
  });
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.wordlark?.ready === true, { timeout: 60000, polling: 10 });
  ready = true;
  await page.close();
  return { bytes, files };
}

// The frame costs the page measured while `frames` frames ran on the current screen, then again with the
// CPU slowed kSlowCpu times: `web: frame6x SCENE total_p95 MS ...`.
async function measureSlow(app, scene, frames) {
  const cdp = await app.page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: kSlowCpu });
  try {
    const r = await measureScreen(app, scene, frames);
    console.log(`web: frame${kSlowCpu}x ${scene} total_p95 ${r.total95.toFixed(3)} upd_p95 ${r.up95.toFixed(3)} ` +
      `draw_p95 ${r.dr95.toFixed(3)} frames ${r.frames}`);
  } finally {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await cdp.detach();
  }
}

async function measureScreen(app, scene, frames) {
  await app.page.evaluate(() => window.wordlark.clearTimings());
  await app.waitFrames(frames);
  const costs = await app.page.evaluate((s) => window.wordlark.timings.filter((t) => t.scene === s), scene);
  const update = costs.map((c) => c.update), draw = costs.map((c) => c.draw);
  return { frames: costs.length, up50: pct(update, 0.5), up99: pct(update, 0.99), dr50: pct(draw, 0.5), dr99: pct(draw, 0.99),
    total99: pct(costs.map((c) => c.update + c.draw), 0.99), up95: pct(update, 0.95), dr95: pct(draw, 0.95),
    total95: pct(costs.map((c) => c.update + c.draw), 0.95) };
}

const rankd = await Rankd.start({ program: env.rankd, webDir: env.webDir });
const browser = await launchChromium();
try {
  const code = compressedCodeSize(env.webDir);
  console.log(`web: code_gzip_bytes ${code.packed} raw ${code.raw}`);
  const dl = await firstMenuDownload(browser, `${rankd.origin}/`);
  console.log(`web: first_menu_bytes ${dl.bytes} files ${dl.files}`);

  // No adverts, as in the native benchmark, so every frame is the screen's own.
  const app = await WordlarkPage.open(browser, phone, `${rankd.origin}/?ads=off`);
  const { width: W } = phone.content;
  const at = spots(phone.content);
  // The screens in the order a child visits them, each reached by touch from the one before.
  const visits = [
    ['scene_play', async () => {}],
    ['scr_animals_list', () => app.tap(...at.menuAnimals)],
    ['scr_vocabulary', () => app.tap(...at.gridDog)],
    // The card's home answers once the card is ready: its word spoken.
    ['scr_animals_list', async () => { await app.waitForSound('english/animal/dog.mp3'); await app.tap(...at.cardHome); }, 'skip'],
    ['scene_play', () => app.tap(...at.gridHome), 'skip'],
    ['scr_fruit_list', () => app.tap(W / 2, 120)],
    ['scene_play', () => app.tap(...at.gridHome), 'skip'],
    ['scr_food_list', () => app.tap(W / 2 + 90, 120)],
    ['scene_play', () => app.tap(...at.gridHome), 'skip'],
    ['scr_voc_olympic', () => app.tap(...at.menuHub)],
    ['scr_match_photo', () => app.tap(...at.hubAnimals)],
  ];
  for (const [scene, go, skip] of visits) {
    await go();
    await app.waitForScene(scene, 20000);
    if (scene === 'scr_vocabulary') await app.waitForSound('letter_sound/d.mp3'); // letters dropping
    if (scene === 'scr_match_photo') await app.waitFrames(300); // past the countdown
    if (skip) continue;
    const r = await measureScreen(app, scene, kFrames);
    console.log(`web: frame ${scene} upd_p50 ${r.up50.toFixed(3)} upd_p99 ${r.up99.toFixed(3)} draw_p50 ${r.dr50.toFixed(3)} ` +
      `draw_p99 ${r.dr99.toFixed(3)} total_p99 ${r.total99.toFixed(3)} frames ${r.frames}`);
    await measureSlow(app, scene, Math.round(kFrames / 2));
  }
  // The profile is reached from the menu once the round is over; the quiz waits for its end.
  for (let tries = 0; (await app.scene()) !== 'scene_play' && tries < 80; ++tries) {
    await app.tap(...at.quizHome);
    await app.waitFrames(30);
  }
  await app.waitForScene('scene_play', 60000);
  await app.tap(...at.menuPlayer);
  await app.waitForScene('scr_playerinfo');
  const r = await measureScreen(app, 'scr_playerinfo', kFrames);
  console.log(`web: frame scr_playerinfo upd_p50 ${r.up50.toFixed(3)} upd_p99 ${r.up99.toFixed(3)} draw_p50 ${r.dr50.toFixed(3)} ` +
    `draw_p99 ${r.dr99.toFixed(3)} total_p99 ${r.total99.toFixed(3)} frames ${r.frames}`);
  await measureSlow(app, 'scr_playerinfo', Math.round(kFrames / 2));
} finally {
  await browser.close();
  await rankd.stop();
}
