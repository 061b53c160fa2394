// The page as a phone meets it: a notch and a home indicator kept clear of the buttons, no selection,
// long-press menu or zoom on the game, sound that comes back after a phone call, content letterboxed when
// the phone is turned, and a screen whose pictures are still on a slow network waiting behind a small
// progress bar instead of showing holes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, it } from 'node:test';
import { env } from './lib/env.mjs';
import { phone, tablet } from './lib/profiles.mjs';
import { servedChromium } from './lib/suite.mjs';
import { homeFromCard, kDogWord, spots } from './lib/visit.mjs';
import { storedFile } from './lib/wordlark_page.mjs';

const at = spots(phone.content);
const kInsets = { top: 48, bottom: 34, left: 0, right: 0 };

async function savePageShot(page, name) {
  fs.mkdirSync(env.outDir, { recursive: true });
  await page.screenshot({ path: path.join(env.outDir, name) });
}

describe('a phone with a notch and a home indicator', { concurrency: false }, () => {
  const served = servedChromium();
  let app;

  before(async () => {
    app = await served.open(phone, '?ads=off', async (page) => {
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: kInsets });
    });
  });

  it('the game is drawn inside the safe area, its buttons answer there, and the strips under the notch and the home indicator are the screen\'s own', async () => {
    const box = await app.page.evaluate(() => {
      const r = document.getElementById('wordlark-canvas').getBoundingClientRect();
      return { top: r.top, left: r.left, width: r.width, height: r.height };
    });
    assert.deepEqual(box, { top: 0, left: 0, width: phone.viewport.width, height: phone.viewport.height });
    // The content area in CSS pixels: inside the insets, and as large as the safe area lets it be.
    const c = await app.page.evaluate(() => window.wordlark.content);
    const dpr = phone.viewport.deviceScaleFactor;
    const top = c.offsetY / dpr, bottom = (c.offsetY + c.height * c.scale) / dpr;
    const left = c.offsetX / dpr, right = (c.offsetX + c.width * c.scale) / dpr;
    assert.ok(top >= kInsets.top - 0.5, `the content starts ${top} px down, under the notch`);
    assert.ok(bottom <= phone.viewport.height - kInsets.bottom + 0.5, `the content ends at ${bottom} px, under the home indicator`);
    assert.ok(left >= -0.5 && right <= phone.viewport.width + 0.5);
    const safeHeight = phone.viewport.height - kInsets.top - kInsets.bottom;
    assert.ok(Math.abs(bottom - top - safeHeight) < 1 || Math.abs(right - left - phone.viewport.width) < 1,
      'the content fills the safe area one way');
    await barsFollowTheScreen(app);
    await savePageShot(app.page, 'phone_safe_area.png');
    await app.tap(...at.menuAnimals);
    await app.waitForScene('scr_animals_list');
    await app.tap(...at.gridHome);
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

// A phone held sideways, then upright again; a tablet held sideways.
const turned = (profile) => ({ ...profile.viewport, width: profile.viewport.height, height: profile.viewport.width, isLandscape: true });

// Lets the browser draw `n` frames of its own (the game's loop may be held).
const browserFrames = (page, n) => page.evaluate((k) => new Promise((ok) => {
  const next = (left) => (left ? requestAnimationFrame(() => next(left - 1)) : ok());
  next(k);
}), n);

// The bars above and below the content area (or beside it): none black, and at the content's edge the
// same colours as the content's own edge row, so the screen's picture goes on into them.
async function barsFollowTheScreen(app) {
  const shot = await app.screenshot();
  const c = await app.page.evaluate(() => window.wordlark.content);
  const at = (x, y) => { const i = (y * shot.width + x) * 4; return [shot.data[i], shot.data[i + 1], shot.data[i + 2]]; };
  const top = Math.floor(c.offsetY), bottom = Math.ceil(c.offsetY + c.height * c.scale);
  const left = Math.floor(c.offsetX), right = Math.ceil(c.offsetX + c.width * c.scale);
  const kIn = 3; // pixels from the content's edge, on either side
  // [a pixel at the bar's far end, one in the bar by the edge, one in the content by the edge]
  const probes = [];
  for (const f of [0.2, 0.5, 0.8]) {
    const x = Math.round(shot.width * f), y = Math.round(shot.height * f);
    if (top > 2 * kIn) probes.push([[x, 0], [x, top - kIn], [x, top + kIn]]);
    if (shot.height - bottom > 2 * kIn) probes.push([[x, shot.height - 1], [x, bottom + kIn], [x, bottom - kIn]]);
    if (left > 2 * kIn) probes.push([[0, y], [left - kIn, y], [left + kIn, y]]);
    if (shot.width - right > 2 * kIn) probes.push([[shot.width - 1, y], [right + kIn, y], [right - kIn, y]]);
  }
  assert.ok(probes.length >= 3, 'the content is letterboxed');
  // A bubble or a particle passing the content's edge is not the background: most places must agree.
  const differ = [];
  for (const [far, bar, inside] of probes) {
    assert.ok(at(...far).some((v) => v > 24), `the bar at ${far} is black`);
    const apart = Math.max(...at(...bar).map((v, i) => Math.abs(v - at(...inside)[i])));
    if (apart >= 40) differ.push(`at ${bar} the bar (${at(...bar)}) is not the screen's own (${at(...inside)} at ${inside})`);
  }
  assert.ok(differ.length <= probes.length / 3, differ.join('; '));
}

describe('a phone held sideways, then upright again', { concurrency: false }, () => {
  const served = servedChromium();
  let app;

  before(async () => {
    app = await served.open(phone, '?ads=off');
  });

  it("upright, the bars above and below the game show the screen's own picture", async () => {
    await barsFollowTheScreen(app);
    await savePageShot(app.page, 'phone_bars_menu.png');
    await app.tap(...at.menuAnimals);
    await app.waitForScene('scr_animals_list');
    await barsFollowTheScreen(app);
    await savePageShot(app.page, 'phone_bars_grid.png');
  });

  it('sideways, the game holds (clock, frames, music) behind a picture asking to turn the phone', async () => {
    await app.page.waitForFunction(() => WL.audio.ctx.state === 'running', { timeout: 5000, polling: 20 });
    await app.page.setViewport(turned(phone));
    await app.page.waitForFunction(() => window.wordlark.sideways && window.wordlark.paused, { timeout: 5000, polling: 20 });
    const box = await app.page.evaluate(() => {
      const el = document.getElementById('wordlark-upright');
      const r = el.getBoundingClientRect();
      return { shown: !el.hidden && getComputedStyle(el).display !== 'none', width: r.width, height: r.height };
    });
    assert.deepEqual(box, { shown: true, width: phone.viewport.height, height: phone.viewport.width });
    await app.page.waitForFunction(() => WL.audio.ctx.state === 'suspended', { timeout: 5000, polling: 20 });
    await savePageShot(app.page, 'phone_sideways.png');
    const frames = await app.frames();
    // A touch on the picture reaches nothing under it.
    await app.page.touchscreen.tap(phone.viewport.height / 2, phone.viewport.width / 2);
    await browserFrames(app.page, 20);
    assert.equal(await app.frames(), frames, 'no game frame while sideways');
    assert.equal(await app.scene(), 'scr_animals_list');
  });

  it('upright again, the game goes on where it was, with its music, and plays by touch', async () => {
    await app.page.setViewport(phone.viewport);
    await app.page.waitForFunction(() => !window.wordlark.sideways && !window.wordlark.paused, { timeout: 5000, polling: 20 });
    assert.equal(await app.page.evaluate(() => document.getElementById('wordlark-upright').hidden), true);
    await app.page.waitForFunction(() => WL.audio.ctx.state === 'running', { timeout: 5000, polling: 20 });
    await app.waitFrames(5);
    assert.equal(await app.scene(), 'scr_animals_list');
    await app.tap(...at.gridHome);
    await app.waitForScene('scene_play');
  });
});

describe('a tablet turned sideways', { concurrency: false }, () => {
  const served = servedChromium();
  let app;
  const sideways = { ...tablet, viewport: turned(tablet) };

  before(async () => {
    app = await served.open(sideways, '?ads=off');
  });

  it('keeps the portrait screen, letterboxed and centred between bars of its own picture, and plays by touch', async () => {
    assert.equal(await app.page.evaluate(() => window.wordlark.sideways), false);
    const c = await app.page.evaluate(() => window.wordlark.content);
    assert.deepEqual({ width: c.width, height: c.height }, tablet.content);
    const canvas = await app.page.evaluate(() => [WL.gl.canvas.width, WL.gl.canvas.height]);
    assert.ok(Math.abs(c.height * c.scale - canvas[1]) < 1, 'the height is filled');
    assert.ok(Math.abs(c.offsetX - (canvas[0] - c.width * c.scale) / 2) < 1, 'bars on both sides');
    await savePageShot(app.page, 'tablet_sideways.png');
    await app.tap(...at.menuAnimals);
    await app.waitForScene('scr_animals_list');
    await barsFollowTheScreen(app);
  });
});

describe('a screen whose pictures are still on a slow network', { concurrency: false }, () => {
  const served = servedChromium();
  let app, cdp;

  before(async () => {
    app = await served.open(phone, '?ads=off', async (page) => {
      cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      // No service worker here: its background install would bring the grid's pictures early.
      await cdp.send('Network.setBlockedURLs', { urls: ['*/sw.js'] });
    });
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
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 1500, downloadThroughput: 400000, uploadThroughput: 400000 });
    await app.tap(...at.menuAnimals);
    await app.waitFrames(30);
    const during = await app.page.evaluate(() => ({ scene: window.wordlark.scene, moving: window.wordlark.transitioning, arriving: WL.loading }));
    assert.deepEqual(during.scene, 'scene_play', 'the menu stays while the grid waits');
    assert.ok(during.moving && during.arriving > 0, JSON.stringify(during));
    await savePageShot(app.page, 'phone_waiting_for_grid.png');
    await app.waitForScene('scr_animals_list', 60000);
    assert.equal(await app.page.evaluate(() => window.arrivingAtShow.scr_animals_list), 0, 'every picture there when the grid shows');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  });
});

// The browser's Back, as a phone's back key or gesture gives it: what the home button of the screen does,
// and out of the page at the main menu.
describe("the browser's Back on a phone", { concurrency: false }, () => {
  const served = servedChromium();
  let app, cameFrom;

  const back = async () => {
    const backs = await app.page.evaluate(() => window.wordlark.backs);
    await app.page.goBack();
    await app.page.waitForFunction((n) => window.wordlark.backs > n, { timeout: 10000, polling: 20 }, backs);
  };
  // Back until the screen `scene` shows, as a child presses again when nothing happened (a card takes
  // Back only once it has said its word, as its home button does).
  const backUntil = async (scene, tries = 8) => {
    for (let i = 1; ; ++i) {
      await back();
      try {
        return await app.waitForScene(scene, 3000);
      } catch (e) {
        if (i >= tries) throw e;
      }
    }
  };

  before(async () => {
    // The page the child came from.
    cameFrom = served.url('manifest.webmanifest');
    app = await served.open(phone, '?ads=off', (page) => page.goto(cameFrom));
  });

  it('goes from a card to its grid and from the grid to the menu', async () => {
    await app.tap(...at.menuAnimals);
    await app.waitForScene('scr_animals_list');
    await app.tap(...at.gridDog);
    await app.waitForScene('scr_vocabulary');
    await backUntil('scr_animals_list');
    await back();
    await app.waitForScene('scene_play');
  });

  it('goes from the hub and from the profile to the menu', async () => {
    for (const [spot, scene] of [[at.menuHub, 'scr_voc_olympic'], [at.menuPlayer, 'scr_playerinfo']]) {
      await app.tap(...spot);
      await app.waitForScene(scene);
      await back();
      await app.waitForScene('scene_play');
    }
  });

  it('is ignored during a quiz round, as its home button is, and the page stays', async () => {
    await app.tap(...at.menuHub);
    await app.waitForScene('scr_voc_olympic');
    await app.tap(...at.hubAnimals);
    await app.waitForScene('scr_match_photo');
    await back();
    await app.waitFrames(30);
    assert.equal(await app.scene(), 'scr_match_photo');
    assert.equal(app.page.url(), served.url('?ads=off'));
    // The screen still takes Back: the page's entry for it is there again.
    await app.page.waitForFunction(() => WL.back.ours, { timeout: 5000, polling: 20 });
  });

  it('at the menu, after a reload on the quiz, leaves the page as on any other page', async () => {
    await app.reload();
    assert.equal(await app.scene(), 'scene_play');
    await app.page.waitForFunction(() => !WL.back.ours && !WL.back.leaving, { timeout: 5000, polling: 20 });
    await app.page.goBack();
    await app.page.waitForFunction((u) => location.href === u, { timeout: 10000, polling: 50 }, cameFrom);
    assert.deepEqual(app.errors, [], 'no script errors on the page');
  });
});

// Sound in a browser whose audio context cannot start (no audio device, or held by the system), then
// starts: the game goes on silent, says so once, and its music and sounds come when the context runs.
describe('a sound context held suspended, then let run', { concurrency: false }, () => {
  const served = servedChromium();
  let app;

  before(async () => {
    // Until the test lets it, the context's resume() never settles, as in a browser with no audio device.
    app = await served.open(phone, '?ads=off', (page) => page.evaluateOnNewDocument(() => {
      const resume = AudioContext.prototype.resume;
      window.letAudioRun = () => { AudioContext.prototype.resume = resume; };
      AudioContext.prototype.resume = function () { return new Promise(() => {}); };
    }));
    // Held by the system: Chromium would otherwise start a context the page made before the first touch
    // by itself, at the first sound after it.
    await app.page.evaluate(() => WL.audio.ctx.suspend());
  });

  // Taps the card's word button until the word is heard once more (the card takes no touch during its
  // exercise's lead-in, where a child taps again).
  const hearTheWordAgain = async () => {
    const heard = (await app.sounds()).filter((f) => f === kDogWord).length;
    for (let tries = 1; ; ++tries) {
      await app.tap(...at.cardEnglish);
      try {
        return await app.waitForSound(kDogWord, heard + 1, 2000);
      } catch (e) {
        if (tries >= 8) throw new Error(`the word was not heard again after ${heard} times: ${e.message}`);
      }
    }
  };

  it('every sound of a long visit still gets its channel while the context does not run, and that is said once', async () => {
    await app.tap(...at.menuAnimals);
    await app.waitForScene('scr_animals_list');
    await app.tap(...at.gridDog);
    await app.waitForScene('scr_vocabulary');
    await app.waitForSound(kDogWord);
    // More plays than there are channels (14 for one-shots), none of them ever heard or ended.
    const asked = 24;
    for (let i = 0; i < asked; ++i) {
      await hearTheWordAgain();
      await app.waitFrames(20);
    }
    assert.notEqual(await app.page.evaluate(() => WL.audio.ctx.state), 'running');
    const said = app.console.filter((l) => l.includes('the sound cannot start'));
    assert.equal(said.length, 1, app.console.slice(-10).join(' | '));
  });

  it('once the context runs, the music goes on and the next sounds play', async () => {
    await app.page.evaluate(() => window.letAudioRun());
    await app.tap(...at.cardEnglish); // the next touch asks the context again
    await app.page.waitForFunction(() => WL.audio.ctx.state === 'running', { timeout: 5000, polling: 20 });
    await hearTheWordAgain();
    const busy = await app.page.evaluate(() => WL.audio.channels.filter((c, i) => i >= 2 && WL.audio.state(i) !== 0).length);
    // The word and the letters or a cry still sounding at most: none of the plays held while the context
    // did not run keeps its channel.
    assert.ok(busy <= 4, `${busy} one-shot channels still taken`);
    // Home to the grid, then the menu: its music plays again.
    await homeFromCard(app, at);
    await app.page.waitForFunction(() => WL.audio.state(1) === 1 && WL.audio.channels[1].source, { timeout: 5000, polling: 20 });
    assert.equal(app.console.filter((l) => l.includes('the sound cannot start')).length, 1);
  });
});

// The child's data in a browser that may clear it: persistent storage asked for once the record is saved
// again and when the app is installed, a refusal said once; a full store loses nothing.
describe("the child's data in the browser's storage", { concurrency: false }, () => {
  const kHubHome = [50, phone.content.height - 70];
  const refusals = () => app.console.filter((l) => l.includes('did not grant persistent storage')).length;
  const full = () => app.console.filter((l) => l.includes("the browser's storage is full")).length;
  const record = async () => JSON.parse(storedFile(await app.storedFiles(), 'playerinfo.json').toString('utf8'));
  const served = servedChromium();
  let app;

  before(async () => {
    // This browser refuses, as a browser tab often does before the app is installed. A grown-up agreed
    // beforehand, so the hub registers the child.
    app = await served.open(phone, '?ads=off&consent=board', (page) => page.evaluateOnNewDocument(() => {
      window.persistCalls = 0;
      navigator.storage.persisted = () => Promise.resolve(false);
      navigator.storage.persist = () => { window.persistCalls++; return Promise.resolve(false); };
    }));
    await app.saved();
  });

  it('persistent storage is asked for once the record is saved again, and a refusal said once', async () => {
    assert.deepEqual(await app.page.evaluate(() => window.wordlark.persistAsked), [], 'not for the seed files of a first start');
    assert.equal((await record())[0].connected, false);
    // The hub registers the child: the record is saved again.
    await app.tap(...at.menuHub);
    await app.waitForScene('scr_voc_olympic');
    await app.waitForConsole('total player:1');
    await app.page.waitForFunction(() => window.persistCalls === 1, { timeout: 10000, polling: 50 });
    await app.waitForConsole('did not grant persistent storage');
    // More saves in the same visit ask no more.
    await app.tap(...kHubHome);
    await app.waitForScene('scene_play');
    await app.tap(...at.menuHub);
    await app.waitForScene('scr_voc_olympic');
    await app.saved();
    assert.equal(await app.page.evaluate(() => window.persistCalls), 1);
    assert.equal(refusals(), 1);
  });

  it('installing the app asks again; a second refusal is not said again', async () => {
    await app.page.evaluate(() => window.dispatchEvent(new Event('appinstalled')));
    await app.page.waitForFunction(() => window.persistCalls === 2, { timeout: 10000, polling: 50 });
    assert.deepEqual(await app.page.evaluate(() => window.wordlark.persistAsked), ['saved', 'installed']);
    await app.waitFrames(10);
    assert.equal(refusals(), 1);
  });

  it('the page raised no script errors', () => assert.deepEqual(app.errors, []));
});

describe('a browser whose storage is full', { concurrency: false }, () => {
  const served = servedChromium();
  let app, cdp;

  before(async () => {
    app = await served.open(phone, '?ads=off', async (page) => {
      cdp = await page.createCDPSession();
      // No room at all for this origin, from before the page opens its store.
      await cdp.send('Storage.overrideQuotaForOrigin', { origin: served.rankd.origin, quotaSize: 1 });
    });
  });

  it('plays on from memory, says so once, writes nothing in part, and saves the whole folder once there is room', async () => {
    await app.waitForConsole("the browser's storage is full");
    await app.tap(...at.menuAnimals);
    await app.waitForScene('scr_animals_list');
    await app.tap(...at.gridHome);
    await app.waitForScene('scene_play');
    await app.waitFrames(120); // tried again meanwhile
    assert.equal(app.console.filter((l) => l.includes("the browser's storage is full")).length, 1);
    assert.deepEqual(Object.keys(await app.storedFiles()), [], 'nothing half written');
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: served.rankd.origin });
    await app.saved();
    const files = await app.storedFiles();
    for (const name of ['playerinfo.json', 'levels.json', 'ranking_data.json']) {
      assert.doesNotThrow(() => JSON.parse(storedFile(files, name).toString('utf8')), name);
    }
    assert.deepEqual(app.errors, [], 'no script errors on the page');
  });
});
