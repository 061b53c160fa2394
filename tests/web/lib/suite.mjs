// What a browser suite sets up around its tests: a ranking service serving the built page on a loopback
// port and a Chromium of its own, started before the suite's first test and stopped after its last; and
// steps of one visit, where a failed step skips the ones after it.
import { after, before, it } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { env } from './env.mjs';
import { Rankd } from './rankd.mjs';
import { WordlarkPage } from './wordlark_page.mjs';

// Registers the suite's hooks and returns what they start: { rankd, browser } once the suite runs, and
// open(profile, query, prepare), the page of the service in a new tab (see WordlarkPage.open).
//   webDir   the page to serve, or a function that gives it when the suite starts (the built page)
//   others   children registered on the board with their scores before the browser starts
export function servedChromium({ webDir = env.webDir, others = [] } = {}) {
  const s = {
    rankd: undefined,
    browser: undefined,
    url: (query = '') => `${s.rankd.origin}/${query}`,
    open: (profile, query, prepare) => WordlarkPage.open(s.browser, profile, s.url(query), prepare),
  };
  before(async () => {
    s.rankd = await Rankd.start({ program: env.rankd, webDir: typeof webDir === 'function' ? webDir() : webDir });
    for (const o of others) await s.rankd.addPlayer(o);
    s.browser = await launchChromium();
  });
  after(async () => {
    await s.browser?.close();
    await s.rankd?.stop();
  });
  return s;
}

// A step of a visit: a failed step leaves the page somewhere else, so the steps after it are skipped.
export function steps() {
  let broken = false;
  return (name, fn) =>
    it(name, async (t) => {
      if (broken) return t.skip('an earlier step failed');
      try {
        await fn();
      } catch (e) {
        broken = true;
        throw e;
      }
    });
}
