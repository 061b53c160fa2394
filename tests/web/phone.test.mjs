// The page as a phone meets it: a notch and a home indicator kept clear of the buttons, no selection,
// long-press menu or zoom on the game, sound that comes back after a phone call, content letterboxed when
// the phone is turned, and a screen whose pictures are still on a slow network waiting behind a small
// progress bar instead of showing holes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './lib/chromium.mjs';
import { env } from './lib/env.mjs';
import { phone } from './lib/profiles.mjs';
import { Rankd } from './lib/rankd.mjs';
import { WordlarkPage } from './lib/wordlark_page.mjs';

const { width: W } = phone.content;
const kMenuAnimals = [W / 2 - 90, 120];
const kGridHome = [W - 40, 450];
const kInsets = { top: 48, bottom: 34, left: 0, right: 0 };

async function savePageShot(page, name) {
  fs.mkdirSync(env.outDir, { recursive: true });
  await page.screenshot({ path: path.join(env.outDir, name) });
}

describe('a phone with a notch and a home indicator', { concurrency: false }, () => {
  let rankd, browser, app;

  before(async () => {
    rankd = await Rankd.start({ program: env.rankd, webDir: env.webDir });
    browser = await launchChromium();
    const page = await browser.newPage();
    await page.setUserAgent(phone.userAgent);
    await page.setViewport(phone.viewport);
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: kInsets });
    app = new WordlarkPage(page, phone);
    await app.goto(`${rankd.origin}/?ads=off`);
  });

  after(async () => {
    await browser?.close();
    await rankd?.stop();
  });

  it('the game is drawn inside the safe area, and its buttons answer there', async () => {
    const box = await app.page.evaluate(() => {
      const r = document.getElementById('wordlark-canvas').getBoundingClientRect();
      return { top: r.top, left: r.left, width: r.width, height: r.height };
    });
    assert.deepEqual(box, {
      top: kInsets.top,
      left: 0,
      width: phone.viewport.width,
      height: phone.viewport.height - kInsets.top - kInsets.bottom,
    });
    await savePageShot(app.page, 'phone_safe_area.png');
    await app.tap(...kMenuAnimals);
    await app.waitForScene('scr_animals_list');
    await app.tap(...kGridHome);
    await app.waitForScene('scene_play');
  });

  it('no selection, long-press menu, double-tap or pinch zoom on the game', async () => {
    const style = await app.page.evaluate(() => {
      const s = getComputedStyle(document.getElementById('wordlark-canvas'));
      return { touch: s.touchAction, select: s.userSelect, callout: s.webkitTouchCallout ?? 'none',
        viewport: document.querySelector('meta[name=viewport]').content };
    });
    assert.equal(style.touch, 'none');
    assert.equal(style.select, 'none');
    assert.equal(style.callout, 'none');
    // Zoom stays possible for whoever needs it (accessibility): it is held off by touch-action and the
    // page's event handling, not by the viewport.
    assert.doesNotMatch(style.viewport, /user-scalable=no|maximum-scale/);
    assert.equal(await app.page.evaluate(() => getComputedStyle(document.documentElement).touchAction), 'none');
    assert.match(style.viewport, /viewport-fit=cover/);
    // A long press asks for the context menu: the page refuses it.
    const refused = await app.page.evaluate(() => {
      const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      return !document.getElementById('wordlark-canvas').dispatchEvent(e);
    });
    assert.ok(refused);
    const p = await app.toPage(20, 300);
    await app.page.touchscreen.tap(p.x, p.y);
    await app.page.touchscreen.tap(p.x, p.y);
    await app.waitFrames(10);
    assert.equal(await app.page.evaluate(() => window.visualViewport.scale), 1);
    assert.equal(await app.page.evaluate(() => String(window.getSelection())), '');
  });

  it('sound comes back after the browser suspends it (a phone call, another app), unless the page holds it', async () => {
    const state = () => app.page.evaluate(() => WL.audio.ctx.state);
    const waitState = (s) => app.page.waitForFunction((x) => WL.audio.ctx.state === x, { timeout: 5000, polling: 20 }, s);
    await waitState('running'); // the taps above unlocked it
    await app.page.evaluate(() => WL.audio.ctx.suspend());
    assert.equal(await state(), 'suspended');
    // Back in the browser: the window gets the focus again.
    await app.page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await waitState('running');
    // The same after a suspension ended by the child's next touch.
    await app.page.evaluate(() => WL.audio.ctx.suspend());
    const p = await app.toPage(20, 300);
    await app.page.touchscreen.tap(p.x, p.y);
    await waitState('running');
    // While the page itself holds the sound (hidden), nothing brings it back early.
    await app.page.evaluate(() => WL.audio.suspend(true));
    await waitState('suspended');
    await app.page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await app.waitFrames(5);
    assert.equal(await state(), 'suspended');
    await app.page.evaluate(() => WL.audio.suspend(false));
    await waitState('running');
  });
});

describe('a phone turned sideways in a browser tab', { concurrency: false }, () => {
  let rankd, browser, app;
  const sideways = { ...phone, viewport: { ...phone.viewport, width: phone.viewport.height, height: phone.viewport.width } };

  before(async () => {
    rankd = await Rankd.start({ program: env.rankd, webDir: env.webDir });
    browser = await launchChromium();
    app = await WordlarkPage.open(browser, sideways, `${rankd.origin}/?ads=off`);
  });

  after(async () => {
    await browser?.close();
    await rankd?.stop();
  });

  it('keeps the portrait screen, letterboxed and centred, and plays by touch', async () => {
    const c = await app.page.evaluate(() => window.wordlark.content);
    assert.deepEqual({ width: c.width, height: c.height }, phone.content);
    const canvas = await app.page.evaluate(() => [WL.gl.canvas.width, WL.gl.canvas.height]);
    assert.ok(Math.abs(c.height * c.scale - canvas[1]) < 1, 'the height is filled');
    assert.ok(Math.abs(c.offsetX - (canvas[0] - c.width * c.scale) / 2) < 1, 'bars on both sides');
    await savePageShot(app.page, 'phone_sideways.png');
    await app.tap(...kMenuAnimals);
    await app.waitForScene('scr_animals_list');
  });
});

describe('a screen whose pictures are still on a slow network', { concurrency: false }, () => {
  let rankd, browser, app;

  before(async () => {
    rankd = await Rankd.start({ program: env.rankd, webDir: env.webDir });
    browser = await launchChromium();
    const page = await browser.newPage();
    await page.setUserAgent(phone.userAgent);
    await page.setViewport(phone.viewport);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    // No service worker here: its background install would bring the grid's pictures early.
    await cdp.send('Network.setBlockedURLs', { urls: ['*/sw.js'] });
    app = new WordlarkPage(page, phone);
    app.cdp = cdp;
    await app.goto(`${rankd.origin}/?ads=off`);
  });

  after(async () => {
    await browser?.close();
    await rankd?.stop();
  });

  it('waits behind the progress bar on the old screen, and shows the new one only once its pictures are there', async () => {
    await app.page.evaluate(() => {
      window.arrivingAtShow = {};
      const scene = WL.page.scene;
      WL.page.scene = (s, ev) => {
        if (ev === 'show did') window.arrivingAtShow[s] = WL.loading - WL.heard;
        return scene(s, ev);
      };
    });
    await app.cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 1500, downloadThroughput: 400000, uploadThroughput: 400000 });
    await app.tap(...kMenuAnimals);
    await app.waitFrames(30);
    const during = await app.page.evaluate(() => ({ scene: window.wordlark.scene, moving: window.wordlark.transitioning, arriving: WL.loading }));
    assert.deepEqual(during.scene, 'scene_play', 'the menu stays while the grid waits');
    assert.ok(during.moving && during.arriving > 0, JSON.stringify(during));
    await savePageShot(app.page, 'phone_waiting_for_grid.png');
    await app.waitForScene('scr_animals_list', 60000);
    assert.equal(await app.page.evaluate(() => window.arrivingAtShow.scr_animals_list), 0, 'every picture there when the grid shows');
    await app.cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  });
});
