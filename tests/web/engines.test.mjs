// A child's visit on the phone profile in the engines behind the other phone browsers, by touch:
// WORDLARK_ENGINE=firefox (Firefox ESR over WebDriver BiDi) or webkit (WebKitGTK, the engine of Safari,
// over W3C WebDriver), each in a window on an Xvfb display of its own with a PulseAudio null sink
// (lib/engines.mjs). The menu with its music, the dog's card with its letters and word, the spelling
// typed on the on-screen keyboard, the hub registering the player with the board from the service, a
// quiz round to its end, the profile with an accented name typed and saved, and a reload that finds the
// record in the page's IndexedDB. No adverts (?ads=off): this is about the engine, the Chromium visit
// closes them as a child does.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { FirefoxDriver, startDesk, WebKitDriver } from './lib/engines.mjs';
import { env } from './lib/env.mjs';
import { phone } from './lib/profiles.mjs';
import { Rankd } from './lib/rankd.mjs';

const kEngine = process.env.WORDLARK_ENGINE || 'firefox';
const Driver = kEngine === 'webkit' ? WebKitDriver : FirefoxDriver;
const kWaitMs = 30000;
const kBootMs = 120000;
const kGood = 'music/claphand.mp3';
const kBad = 'music/bad.mp3';
const kMusic = 'music/Day_With_Kate_060_sec_mp3.mp3';
const kName = 'Chloé';
const kAge = '7';
const kOthers = [
  { name: 'Zoe', country: 'NO', age: 8, gender: 'F', score: 9000 },
  { name: 'Kai', country: 'JP', age: 7, gender: 'M', score: 8600 },
];

const { width: W, height: H } = phone.content;
const key = (letter) => {
  const j = letter.charCodeAt(0) - 96, r = Math.ceil(j / 7), c = j - 7 * (r - 1);
  return [42 * c - 10, H - 170 + 36 * r];
};
const at = {
  menuAnimals: [W / 2 - 90, 120],
  menuHub: [W / 2, H / 2 + 70],
  menuPlayer: [W - 60, H / 2 + 120],
  gridDog: [40, 110],
  gridHome: [W - 40, 450],
  cardHome: [35, 150],
  hubAnimals: [140, 380],
  quizFirstPicture: [W / 2 - 70, 200],
  quizHome: [W - 35, H - 50],
  nameField: [190, 180],
  ageField: [130, 280],
  girl: [200, 230],
  save: [W / 2 - 50, H - 50],
  profileHome: [W / 2 + 50, H - 50],
};
const count = (list, file) => list.filter((f) => f === file).length;
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

describe(`a child's visit on a phone in ${kEngine}`, { concurrency: false }, () => {
  let rankd, desk, d;
  let broken = false;
  const step = (name, fn) =>
    it(name, async (t) => {
      if (broken) return t.skip('an earlier step failed');
      try {
        await fn();
      } catch (e) {
        broken = true;
        throw e;
      }
    });

  // Polls the page until `fn` gives something true.
  const until = async (what, fn, arg, limit = kWaitMs) => {
    const end = Date.now() + limit;
    for (;;) {
      const v = await d.evaluate(fn, arg);
      if (v) return v;
      if (Date.now() > end) throw new Error(`${what}: not within ${limit} ms`);
      await pause(50);
    }
  };
  const frames = () => d.evaluate(() => window.wordlark.frames);
  const waitFrames = async (n) => {
    const start = await frames();
    await until(`${n} frames`, (k) => window.wordlark.frames >= k, start + n);
  };
  const scene = () => d.evaluate(() => window.wordlark.scene);
  const waitForScene = (name) =>
    until(`scene ${name}`, (s) => window.wordlark.scene === s && !window.wordlark.transitioning, name);
  const sounds = () => d.evaluate(() => window.wordlark.sounds.map((s) => s.file));
  const waitForSound = (file) => until(`sound ${file}`, (f) => window.wordlark.sounds.some((s) => s.file === f), file);
  // Content units to page coordinates, from the canvas's box and the logical screen this device must get.
  const toPage = async (x, y) => {
    const [left, top, width, height, cw, ch] = await d.evaluate(() => {
      const c = document.getElementById('wordlark-canvas'), r = c.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height, c.width, c.height];
    });
    const scale = Math.min(cw / W, ch / H);
    const ox = (cw - W * scale) / 2, oy = (ch - H * scale) / 2;
    return [left + ((ox + x * scale) * width) / cw, top + ((oy + y * scale) * height) / ch];
  };
  // A finger down for a couple of frames, as on a device.
  const tap = async ([x, y]) => {
    const [px, py] = await toPage(x, y);
    await d.touch('down', px, py);
    await waitFrames(2);
    await d.touch('up', px, py);
    await waitFrames(1);
  };
  // Taps again, as a child does, until the scene changes.
  const tapUntilScene = async (spot, name, tries = 8) => {
    for (let i = 0; i < tries; ++i) {
      await tap(spot);
      try {
        await until(`scene ${name}`, (s) => window.wordlark.scene === s, name, 3000);
        return waitForScene(name);
      } catch {
        // not taken yet
      }
    }
    throw new Error(`${name} did not come after ${tries} taps`);
  };

  before(async () => {
    rankd = await Rankd.start({ program: env.rankd, webDir: env.webDir });
    for (const o of kOthers) await rankd.addPlayer(o);
    desk = await startDesk();
    d = await Driver.open(desk, phone, `${rankd.origin}/?ads=off&consent=board&consent_photo=on`);
  });

  after(async () => {
    await d?.close();
    await desk?.stop();
    await rankd?.stop();
  });

  step('boots to the main menu on the phone\'s logical screen, the music asked for', async () => {
    await until('the first menu frame', () => window.wordlark?.ready === true, undefined, kBootMs);
    assert.equal(await scene(), 'scene_play');
    const content = await d.evaluate(() => [window.wordlark.content.width, window.wordlark.content.height]);
    assert.deepEqual(content, [W, H]);
    assert.equal(count(await sounds(), kMusic), 1);
  });

  step('the animals grid, the dog\'s card: its letters one by one, then the word; the sound runs', async () => {
    await tap(at.menuAnimals);
    await waitForScene('scr_animals_list');
    const mark = (await sounds()).length;
    await tap(at.gridDog);
    await waitForScene('scr_vocabulary');
    await waitForSound('english/animal/dog.mp3');
    const heard = (await sounds()).slice(mark);
    assert.deepEqual(heard.filter((f) => f.startsWith('letter_sound/')), ['letter_sound/d.mp3', 'letter_sound/o.mp3', 'letter_sound/g.mp3']);
    assert.equal(await d.evaluate(() => WL.audio.ctx && WL.audio.ctx.state), 'running', 'the touch let the sound out');
  });

  step('the spelling typed by touch: a wrong key buzzes, the word claps, the next card comes', async () => {
    let mark = (await sounds()).length;
    for (let tries = 0; count((await sounds()).slice(mark), kBad) === 0; ++tries) {
      assert.ok(tries < 40, 'the keyboard never came up');
      await tap(key('z'));
      await waitFrames(10);
    }
    mark = (await sounds()).length;
    for (const c of 'dog') await tap(key(c));
    await waitForSound('animals_sound/cat.mp3');
    const heard = (await sounds()).slice(mark);
    assert.equal(count(heard, kGood), 3, 'a clap for every right letter');
    assert.equal(count(heard, kBad), 0);
    await waitForSound('english/animal/cat.mp3');
    await tapUntilScene(at.cardHome, 'scr_animals_list');
    await tapUntilScene(at.gridHome, 'scene_play');
  });

  step('the hub registers the player and shows the board the service sent', async () => {
    await tap(at.menuHub);
    await waitForScene('scr_voc_olympic');
    await until('the board', (n) => window.wordlark.console.some((l) => l.includes(`total player:${n}`)), kOthers.length + 1);
    assert.equal((await rankd.rankingList()).length, kOthers.length + 1);
  });

  step('a quiz round by touch to its end, then home to the menu', async () => {
    await tap(at.hubAnimals);
    await waitForScene('scr_match_photo');
    const mark = (await sounds()).length;
    const end = Date.now() + 180000;
    let heard = [];
    while (count(heard, kBad) < 3 && count(heard, kGood) < 10) {
      assert.ok(Date.now() < end, 'the round did not end');
      await tap(at.quizFirstPicture);
      await waitFrames(40);
      heard = (await sounds()).slice(mark);
    }
    for (let tries = 0; (await scene()) !== 'scene_play'; ++tries) {
      assert.ok(tries < 60, 'home did not lead back to the menu after the round');
      await tap(at.quizHome);
      await waitFrames(20);
    }
    await waitForScene('scene_play');
  });

  step('the profile: an accented name typed, the girl, an age, Save; the service has it', async () => {
    await tap(at.menuPlayer);
    await waitForScene('scr_playerinfo');
    await tap(at.nameField);
    await until('the text field focused', () => ['INPUT', 'TEXTAREA'].includes(document.activeElement?.tagName));
    await d.backspace(24);
    await d.type(kName);
    await waitFrames(2);
    await tap(at.girl);
    await tap(at.ageField);
    await d.type(kAge);
    await waitFrames(2);
    await tap(at.save);
    const end = Date.now() + kWaitMs;
    let me;
    while (!(me = (await rankd.rankingList()).find((p) => p.playername === kName))) {
      assert.ok(Date.now() < end, 'the service never got the saved name');
      await waitFrames(5);
    }
    assert.equal(String(me.age), kAge);
    assert.equal(me.gender, 'F');
    await tap(at.profileHome);
    await waitForScene('scene_play');
  });

  step('a reload finds the record kept in the page\'s IndexedDB', async () => {
    await d.evaluate(() => window.wordlark.saved());
    await d.reload();
    await until('the first menu frame after the reload', () => window.wordlark?.ready === true, undefined, kBootMs);
    // The documents folder as the page mounted it again from IndexedDB.
    const record = await d.evaluate(() => {
      const find = (dir) => {
        for (const name of FS.readdir(dir)) {
          if (name === '.' || name === '..') continue;
          const p = `${dir}/${name}`;
          if (FS.isDir(FS.stat(p).mode)) {
            const got = find(p);
            if (got) return got;
          } else if (name === 'playerinfo.json') return FS.readFile(p, { encoding: 'utf8' });
        }
        return null;
      };
      return find('/wordlark/documents');
    });
    const kept = JSON.parse(record);
    assert.equal(kept[0].playername, kName);
    assert.equal(kept[0].age, Number(kAge));
    assert.equal(kept[0].gender, 'F');
  });
});
