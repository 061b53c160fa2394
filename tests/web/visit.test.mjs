// A child's visit to the web build, by touch, in a phone and in a tablet: the menu, the animals grid, the
// dog's card (its letters and word heard), the spelling exercise typed on the on-screen keyboard, a quiz
// round, the hub with the board from the ranking service, the profile with an accented name typed on the
// phone's own keyboard and saved; then a reload that finds the record and the player key kept.
//
// Everything is real: the ranking service serving the page on a loopback port, Debian's Chromium with
// touch events, the page's IndexedDB.
import assert from 'node:assert/strict';
import { before, describe } from 'node:test';
import { profiles } from './lib/profiles.mjs';
import { servedChromium, steps } from './lib/suite.mjs';
import { count, homeFromCard, kBad, kCatCry, kCatWord, kDogCry, kDogLetters, kDogWord, kGood, kMusic, openDogCard, playQuizRound, saveProfile, spellDog, spots } from './lib/visit.mjs';
import { storedFile } from './lib/wordlark_page.mjs';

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

for (const profile of profiles) {
  describe(`a child's visit on a ${profile.name}`, { concurrency: false }, () => {
    const at = spots(profile.content);
    const served = servedChromium({ others: kOthers });
    const step = steps();
    let app;
    // A menu button, and the full-screen advert it may bring closed as a child closes it.
    const menuTap = async (spot) => {
      await app.tap(...spot);
      await app.closeInterstitial();
    };

    before(async () => {
      app = await served.open(profile, '?consent=board&consent_photo=on');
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
      const heard = await openDogCard(app, at, { menuTap });
      assert.equal(count(heard, kDogCry), 1, 'the dog barks when tapped');
      const letters = heard.filter((f) => f.startsWith('letter_sound/'));
      assert.deepEqual(letters, kDogLetters, 'one letter sound each, in order');
      assert.ok(heard.indexOf(kDogWord) > heard.indexOf('letter_sound/g.mp3'), 'the word after its letters');
    });

    step('the spelling exercise typed by touch: a wrong key buzzes, the word claps, the next card comes', async () => {
      const heard = await spellDog(app, at);
      for (const c of 'dog') assert.ok(count(heard, `letter_sound/${c}.mp3`) >= 1, c);
      assert.equal(count(heard, kGood), 3, 'a clap for every right letter');
      assert.equal(count(heard, kBad), 0);
      assert.ok(heard.indexOf(kDogWord) < heard.indexOf(kCatCry), 'the word again, then the next card');
      // Home works once the cat's card is ready (its word spoken), then the grid's home leads to the menu.
      await app.waitForSound(kCatWord);
      await homeFromCard(app, at);
    });

    let players;
    step('the hub registers the new player and shows the board the service sent', async () => {
      await menuTap(at.menuHub);
      await app.waitForScene('scr_voc_olympic');
      players = kOthers.length + 1;
      await app.waitForConsole(`total player:${players}`);
      const list = await served.rankd.rankingList();
      assert.equal(list.length, players, 'the hub registered exactly one player');
    });

    step('a quiz round played by touch until it ends; then home leads to the menu', async () => {
      await playQuizRound(app, at, 120000);
    });

    step('the profile: an accented name on the phone keyboard, the girl, an age, Save', async () => {
      // The phone's own keyboard comes up for a focused text input; the "é" is composed on it.
      const typeName = async () => {
        await app.type('Chlo');
        const cdp = await app.page.createCDPSession();
        await cdp.send('Input.imeSetComposition', { text: 'e', selectionStart: 1, selectionEnd: 1 });
        await cdp.send('Input.imeSetComposition', { text: 'é', selectionStart: 1, selectionEnd: 1 });
        await cdp.send('Input.insertText', { text: 'é' });
        await cdp.detach();
      };
      // The service has the new profile, and the page's documents hold the saved record.
      await saveProfile(app, at, served.rankd, { name: kName, age: kAge, menuTap, typeName });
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
      const list = await served.rankd.rankingList();
      assert.equal(list.length, players);
      assert.equal(list.filter((p) => p.playername === kName).length, 1);
      assert.deepEqual(app.errors, [], 'no script errors on the page');
    });
  });
}
