// Time to the first menu frame on a phone's mobile network (Chromium's own throttling: about 9 Mbit/s
// down, 170 ms round trip), on a first visit (a fresh browser profile, nothing stored) and on a repeat
// visit (the same profile after the first visit's service worker stored the build). Also whether the
// whole game is stored for offline play after one visit. Prints `web: offline NAME VALUE...` lines for
// tools/bench.sh's summary.
import { launchChromium } from '../../tests/web/lib/chromium.mjs';
import { env } from '../../tests/web/lib/env.mjs';
import { cacheContents, siteBuild, waitForOffline } from '../../tests/web/lib/offline.mjs';
import { phone } from '../../tests/web/lib/profiles.mjs';
import { Rankd } from '../../tests/web/lib/rankd.mjs';
import { profileTab } from '../../tests/web/lib/wordlark_page.mjs';

const kRuns = Number(process.env.WORDLARK_WEB_BENCH_RUNS || 3);
const kMobile = {
  offline: false,
  latency: 170,
  downloadThroughput: (9 * 1000 * 1000) / 8,
  uploadThroughput: (3 * 1000 * 1000) / 8,
};

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// Opens the page in a new tab on the mobile network; ms from the navigation's start to the first menu
// frame, as the page's own clock has it.
async function visit(browser, url) {
  const page = await profileTab(browser, phone);
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', kMobile);
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.wordlark?.ready === true, { timeout: 120000, polling: 10 });
  const ms = await page.evaluate(() => window.wordlark.readyAt);
  return { page, ms };
}

const rankd = await Rankd.start({ program: env.rankd, webDir: env.webDir });
try {
  const build = siteBuild(env.webDir);
  const first = [], repeat = [];
  let stored = 0;
  for (let run = 0; run < kRuns; ++run) {
    const browser = await launchChromium();
    try {
      const url = `${rankd.origin}/?ads=off`;
      const a = await visit(browser, url);
      first.push(a.ms);
      await waitForOffline(a.page, 300000);
      if (run === 0) stored = Object.keys(await cacheContents(a.page, `wordlark-${build.hash}`)).length;
      await a.page.close();
      const b = await visit(browser, url);
      repeat.push(b.ms);
      await b.page.close();
    } finally {
      await browser.close();
    }
  }
  console.log(`web: offline first_visit_ms ${median(first).toFixed(0)} runs ${first.map((v) => v.toFixed(0)).join(',')}`);
  console.log(`web: offline repeat_visit_ms ${median(repeat).toFixed(0)} runs ${repeat.map((v) => v.toFixed(0)).join(',')}`);
  console.log(`web: offline stored_files ${stored} of ${build.files.length}`);
} finally {
  await rankd.stop();
}
