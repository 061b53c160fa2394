// A child's visit to the web build, by touch, in a phone and in a tablet: the menu, the animals grid, the
// dog's card (its letters and word heard), the spelling exercise typed on the on-screen keyboard, a quiz
// round, the hub with the board from the ranking service, the profile with an accented name typed on the
// phone's own keyboard and saved; then a reload that finds the record and the player key kept.
//
// Everything is real: the ranking service serving the page on a loopback port, Debian's Chromium with
// touch events, the page's IndexedDB.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './lib/chromium.mjs';
import { env } from './lib/env.mjs';
import { profiles } from './lib/profiles.mjs';
import { Rankd } from './lib/rankd.mjs';
import { storedFile, WordlarkPage } from './lib/wordlark_page.mjs';

const kMusic = 'music/Day_With_Kate_060_sec_mp3.mp3';
const kGood = 'music/claphand.mp3';
const kBad = 'music/bad.mp3';
const kDogCry = 'animals_sound/dog.mp3';
const kCatCry = 'animals_sound/cat.mp3';
const kLives = 3;
const kQuestions = 10;
const kName = 'Chloé'; // typed as "Chlo" and an "é" composed the way a phone keyboard does it
const kAge = '7';

// The other children on the board before the visit.
const kOthers = [
  { name: 'Zoe', country: 'NO', age: 8, gender: 'F', score: 9000 },
  { name: 'Kai', country: 'JP', age: 7, gender: 'M', score: 8600 },
  { name: 'Omar', country: 'EG', age: 8, gender: 'M', score: 7800 },
  { name: 'Ines', country: 'BR', age: 7, gender: 'F', score: 7400 },
  { name: 'Yuki', country: 'JP', age: 6, gender: 'F', score: 1000 },
];

// Where a child taps, in content units of a W x H screen.
function spots({ width: W, height: H }) {
  const key = (letter) => {
    const j = letter.charCodeAt(0) - 96, r = Math.ceil(j / 7), c = j - 7 * (r - 1);
    return [42 * c - 10, H - 170 + 36 * r];
  };
  return {
    menuAnimals: [W / 2 - 90, 120],
    menuHub: [W / 2, H / 2 + 70],
    menuPlayer: [W - 60, H / 2 + 120],
    gridDog: [40, 110], // the first cell of the animals grid
    gridHome: [W - 40, 450],
    cardHome: [35, 150],
    key,
    hubAnimals: [140, 380],
    quizFirstPicture: [W / 2 - 70, 200],
    quizHome: [W - 35, H - 50],
    nameField: [190, 180],
    ageField: [130, 280],
    girl: [200, 230],
    save: [W / 2 - 50, H - 50],
    profileHome: [W / 2 + 50, H - 50],
  };
}

const count = (list, file) => list.filter((f) => f === file).length;

for (const profile of profiles) {
  describe(`a child's visit on a ${profile.name}`, { concurrency: false }, () => {
    const at = spots(profile.content);
    let rankd, browser, app;
    let broken = false; // a failed step leaves the page somewhere else: the steps after it are skipped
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
    const tap = ([x, y]) => app.tap(x, y);
    // A menu button, and the full-screen advert it may bring closed as a child closes it.
    const menuTap = async (spot) => {
      await tap(spot);
      await app.closeInterstitial();
    };
    const newSounds = async (mark) => (await app.sounds()).slice(mark);

    before(async () => {
      rankd = await Rankd.start({ program: env.rankd, webDir: env.webDir });
      for (const o of kOthers) await rankd.addPlayer(o);
      browser = await launchChromium();
      app = await WordlarkPage.open(browser, profile, `${rankd.origin}/?consent=board&consent_photo=on`);
    });

    after(async () => {
      await browser?.close();
      await rankd?.stop();
    });

    step('boots to the main menu on the logical screen of this device, with the music started', async () => {
      assert.equal(await app.scene(), 'scene_play');
      assert.deepEqual(await app.content(), profile.content);
      assert.equal(count(await app.sounds(), kMusic), 1);
      const music = await app.page.evaluate((f) => window.wordlark.sounds.find((s) => s.file === f), kMusic);
      assert.equal(music.channel, 1, 'the music has channel 1 to itself');
      assert.equal(music.fadeInMs, 5000);
    });

    step('a tap on the animals button opens the grid, a tap on the dog its card: the cry, the letters, the word', async () => {
      await menuTap(at.menuAnimals);
      await app.waitForScene('scr_animals_list');
      const mark = (await app.sounds()).length;
      await tap(at.gridDog);
      await app.waitForScene('scr_vocabulary');
      await app.waitForSound('english/animal/dog.mp3');
      const heard = await newSounds(mark);
      assert.equal(count(heard, kDogCry), 1, 'the dog barks when tapped');
      const letters = heard.filter((f) => f.startsWith('letter_sound/'));
      assert.deepEqual(letters, ['letter_sound/d.mp3', 'letter_sound/o.mp3', 'letter_sound/g.mp3'], 'one letter sound each, in order');
      assert.ok(heard.indexOf('english/animal/dog.mp3') > heard.indexOf('letter_sound/g.mp3'), 'the word after its letters');
    });

    step('the spelling exercise typed by touch: a wrong key buzzes, the word claps, the next card comes', async () => {
      // The keyboard comes up a little after the word; until then its keys are hidden and taps do nothing.
      let mark = (await app.sounds()).length;
      for (let tries = 0; count(await newSounds(mark), kBad) === 0; ++tries) {
        assert.ok(tries < 40, 'the keyboard never came up');
        await tap(at.key('z'));
        await app.waitFrames(10);
      }
      mark = (await app.sounds()).length;
      for (const c of 'dog') await tap(at.key(c));
      await app.waitForSound(kCatCry);
      const heard = await newSounds(mark);
      for (const c of 'dog') assert.ok(count(heard, `letter_sound/${c}.mp3`) >= 1, c);
      assert.equal(count(heard, kGood), 3, 'a clap for every right letter');
      assert.equal(count(heard, kBad), 0);
      assert.ok(heard.indexOf('english/animal/dog.mp3') < heard.indexOf(kCatCry), 'the word again, then the next card');
      // Home works once the cat's card is ready (its word spoken), then the grid's home leads to the menu.
      await app.waitForSound('english/animal/cat.mp3');
      await app.tapUntilScene(...at.cardHome, 'scr_animals_list');
      await tap(at.gridHome);
      await app.waitForScene('scene_play');
    });

    let players;
    step('the hub registers the new player and shows the board the service sent', async () => {
      await menuTap(at.menuHub);
      await app.waitForScene('scr_voc_olympic');
      players = kOthers.length + 1;
      await app.waitForConsole(`total player:${players}`);
      const list = await rankd.rankingList();
      assert.equal(list.length, players, 'the hub registered exactly one player');
    });

    step('a quiz round played by touch until it ends; then home leads to the menu', async () => {
      await tap(at.hubAnimals);
      await app.waitForScene('scr_match_photo');
      const mark = (await app.sounds()).length;
      const end = Date.now() + 120000;
      let heard = [];
      while (count(heard, kBad) < kLives && count(heard, kGood) < kQuestions) {
        assert.ok(Date.now() < end, `the round did not end: ${count(heard, kGood)} right, ${count(heard, kBad)} wrong`);
        await tap(at.quizFirstPicture);
        await app.waitFrames(40); // the round takes the next answer 500 ms later
        heard = await newSounds(mark);
      }
      // Home answers only after the round is over; it may be a moment after the last answer.
      for (let tries = 0; (await app.scene()) !== 'scene_play'; ++tries) {
        assert.ok(tries < 60, 'home did not lead back to the menu after the round');
        await tap(at.quizHome);
        await app.waitFrames(20);
      }
      await app.waitForScene('scene_play');
    });

    step('the profile: an accented name on the phone keyboard, the girl, an age, Save', async () => {
      await menuTap(at.menuPlayer);
      await app.waitForScene('scr_playerinfo');
      await tap(at.nameField);
      // The phone's own keyboard comes up for a focused text input.
      await app.page.waitForFunction(() => ['INPUT', 'TEXTAREA'].includes(document.activeElement?.tagName), { timeout: 30000, polling: 50 });
      for (let i = 0; i < 24; ++i) await app.page.keyboard.press('Backspace');
      await app.page.keyboard.type('Chlo');
      const cdp = await app.page.createCDPSession();
      await cdp.send('Input.imeSetComposition', { text: 'e', selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.imeSetComposition', { text: 'é', selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.insertText', { text: 'é' });
      await cdp.detach();
      await app.waitFrames(2);
      await tap(at.girl);
      await tap(at.ageField);
      await app.page.keyboard.type(kAge);
      await app.waitFrames(2);
      await tap(at.save);
      // The service has the new profile, and the page's documents hold the saved record.
      const end = Date.now() + 30000;
      let me;
      while (!(me = (await rankd.rankingList()).find((p) => p.playername === kName))) {
        assert.ok(Date.now() < end, 'the service never got the saved name');
        await app.waitFrames(5);
      }
      assert.equal(String(me.age), kAge);
      assert.equal(me.gender, 'F');
      await tap(at.profileHome);
      await app.waitForScene('scene_play');
    });

    let key;
    step('a reload finds the record and the player key kept', async () => {
      await app.saved();
      const before = await app.storedFiles();
      const record = JSON.parse(storedFile(before, 'playerinfo.json').toString('utf8'));
      assert.equal(record[0].playername, kName);
      key = storedFile(before, 'player.key')?.toString('utf8').trim();
      assert.match(key ?? '', /^[0-9a-f]{32}$/);
      await app.reload();
      assert.equal(await app.scene(), 'scene_play');
      const afterReload = await app.storedFiles();
      const kept = JSON.parse(storedFile(afterReload, 'playerinfo.json').toString('utf8'));
      assert.equal(kept[0].playername, kName);
      assert.equal(kept[0].age, Number(kAge));
      assert.equal(kept[0].gender, 'F');
      assert.equal(kept[0].connected, true);
      assert.equal(storedFile(afterReload, 'player.key')?.toString('utf8').trim(), key);
    });

    step('after the reload the hub knows the player: no second registration', async () => {
      await menuTap(at.menuHub);
      await app.waitForScene('scr_voc_olympic');
      await app.waitForConsole(`total player:${players}`);
      const list = await rankd.rankingList();
      assert.equal(list.length, players);
      assert.equal(list.filter((p) => p.playername === kName).length, 1);
      assert.deepEqual(app.errors, [], 'no script errors on the page');
    });
  });
}
