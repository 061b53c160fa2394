// A child's visit on the phone profile in the engines behind the other phone browsers, by touch:
// WORDLARK_ENGINE=firefox (Firefox ESR over WebDriver BiDi) or webkit (WebKitGTK, the engine of Safari,
// over W3C WebDriver), each in a window on an Xvfb display of its own with a PulseAudio null sink
// (lib/engines.mjs). The menu with its music, the dog's card with its letters and word, the spelling
// typed on the on-screen keyboard, the hub registering the player with the board from the service, a
// quiz round to its end, the profile with an accented name typed and saved, and a reload that finds the
// record in the page's IndexedDB. No adverts (?ads=off): this is about the engine, the Chromium visit
// closes them as a child does.
import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';
import { EnginePage, FirefoxDriver, WebKitDriver } from './lib/engines.mjs';
import { env } from './lib/env.mjs';
import { phone } from './lib/profiles.mjs';
import { Rankd } from './lib/rankd.mjs';
import { steps } from './lib/suite.mjs';
import { count, kBad, kCatWord, kDogLetters, kGood, kMusic, openDogCard, playQuizRound, saveProfile, spellDog, spots } from './lib/visit.mjs';

const kEngine = process.env.WORDLARK_ENGINE || 'firefox';
const Driver = kEngine === 'webkit' ? WebKitDriver : FirefoxDriver;
const kName = 'Chloé';
const kAge = '7';
const kOthers = [
  { name: 'Zoe', country: 'NO', age: 8, gender: 'F', score: 9000 },
  { name: 'Kai', country: 'JP', age: 7, gender: 'M', score: 8600 },
];

const { width: W, height: H } = phone.content;
const at = spots(phone.content);

describe(`a child's visit on a phone in ${kEngine}`, { concurrency: false }, () => {
  const step = steps();
  let rankd, app;

  before(async () => {
    rankd = await Rankd.start({ program: env.rankd, webDir: env.webDir });
    for (const o of kOthers) await rankd.addPlayer(o);
    app = await EnginePage.open(Driver, phone, `${rankd.origin}/?ads=off&consent=board&consent_photo=on`);
  });

  after(async () => {
    await app?.close();
    await rankd?.stop();
  });

  step('boots to the main menu on the phone\'s logical screen, the music asked for', async () => {
    await app.waitForReady();
    assert.equal(await app.scene(), 'scene_play');
    assert.deepEqual(await app.content(), { width: W, height: H });
    assert.equal(count(await app.sounds(), kMusic), 1);
  });

  step('the animals grid, the dog\'s card: its letters one by one, then the word; the sound runs', async () => {
    const heard = await openDogCard(app, at);
    assert.deepEqual(heard.filter((f) => f.startsWith('letter_sound/')), kDogLetters);
    assert.equal(await app.evaluate(() => WL.audio.ctx && WL.audio.ctx.state), 'running', 'the touch let the sound out');
  });

  step('the spelling typed by touch: a wrong key buzzes, the word claps, the next card comes', async () => {
    const heard = await spellDog(app, at);
    assert.equal(count(heard, kGood), 3, 'a clap for every right letter');
    assert.equal(count(heard, kBad), 0);
    await app.waitForSound(kCatWord);
    await app.tapUntilScene(...at.cardHome, 'scr_animals_list');
    await app.tapUntilScene(...at.gridHome, 'scene_play');
  });

  step('the hub registers the player and shows the board the service sent', async () => {
    await app.tap(...at.menuHub);
    await app.waitForScene('scr_voc_olympic');
    await app.waitForConsole(`total player:${kOthers.length + 1}`);
    assert.equal((await rankd.rankingList()).length, kOthers.length + 1);
  });

  step('a quiz round by touch to its end, then home to the menu', async () => {
    await playQuizRound(app, at, 180000);
  });

  step('the profile: an accented name typed, the girl, an age, Save; the service has it', async () => {
    await saveProfile(app, at, rankd, { name: kName, age: kAge });
  });

  step('a reload finds the record kept in the page\'s IndexedDB', async () => {
    await app.evaluate(() => window.wordlark.saved());
    await app.reload();
    // The documents folder as the page mounted it again from IndexedDB.
    const record = await app.evaluate(() => {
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
