// Lighthouse's default mobile audit (simulated slow 4G, a 4x slower CPU) of the built page as the ranking
// service serves it, in Debian's Chromium, a fresh profile each run. Prints one line a run and one with the
// median of the runs, `web: lighthouse ...`, which tools/bench.sh puts beside the goals in its summary.
// WORDLARK_LIGHTHOUSE_RUNS sets the number of runs (3); WORDLARK_LIGHTHOUSE_OUT keeps each run's report.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import { chromiumFlags, findChromium } from '../../tests/web/lib/chromium.mjs';
import { env } from '../../tests/web/lib/env.mjs';
import { Rankd } from '../../tests/web/lib/rankd.mjs';

const kRuns = Number(process.env.WORDLARK_LIGHTHOUSE_RUNS || 3);
const kCategories = ['performance', 'accessibility', 'best-practices'];

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor((v.length - 1) / 2)];
}

async function audit(url) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-lighthouse-'));
  const chrome = await chromeLauncher.launch({
    chromePath: findChromium(),
    userDataDir,
    chromeFlags: ['--headless=new', ...chromiumFlags()],
    logLevel: 'silent',
  });
  try {
    const result = await lighthouse(url, { port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: kCategories });
    const lhr = result.lhr;
    if (lhr.runtimeError) throw new Error(`lighthouse: ${lhr.runtimeError.code} ${lhr.runtimeError.message}`);
    return lhr;
  } finally {
    await chrome.kill();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
}

function figures(lhr) {
  const a = lhr.audits;
  return {
    performance: lhr.categories.performance.score,
    accessibility: lhr.categories.accessibility.score,
    bestPractices: lhr.categories['best-practices'].score,
    fcp: a['first-contentful-paint'].numericValue,
    lcp: a['largest-contentful-paint'].numericValue,
    tbt: a['total-blocking-time'].numericValue,
    cls: a['cumulative-layout-shift'].numericValue,
    si: a['speed-index'].numericValue,
  };
}

function line(label, f) {
  return `web: lighthouse ${label} performance ${f.performance.toFixed(2)} lcp_ms ${Math.round(f.lcp)} tbt_ms ${Math.round(f.tbt)} ` +
    `accessibility ${f.accessibility.toFixed(2)} best_practices ${f.bestPractices.toFixed(2)} fcp_ms ${Math.round(f.fcp)} ` +
    `si_ms ${Math.round(f.si)} cls ${f.cls.toFixed(3)}`;
}

const rankd = await Rankd.start({ program: env.rankd, webDir: env.webDir });
try {
  const runs = [];
  for (let i = 0; i < kRuns; ++i) {
    const lhr = await audit(`${rankd.origin}/`);
    if (process.env.WORDLARK_LIGHTHOUSE_OUT) {
      fs.mkdirSync(process.env.WORDLARK_LIGHTHOUSE_OUT, { recursive: true });
      fs.writeFileSync(path.join(process.env.WORDLARK_LIGHTHOUSE_OUT, `run${i + 1}.json`), JSON.stringify(lhr));
    }
    const f = figures(lhr);
    runs.push(f);
    console.log(line(`run${i + 1}`, f));
    // What failed, so a figure below its goal says why.
    for (const cat of ['accessibility', 'best-practices']) {
      for (const ref of lhr.categories[cat].auditRefs) {
        const au = lhr.audits[ref.id];
        if (ref.weight > 0 && au.score !== null && au.score < 1) console.log(`web: lighthouse run${i + 1} ${cat} fails ${ref.id}`);
      }
    }
  }
  const med = {};
  for (const k of Object.keys(runs[0])) med[k] = median(runs.map((r) => r[k]));
  console.log(line('median', med));
} finally {
  await rankd.stop();
}
