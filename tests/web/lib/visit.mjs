// A child's visit as the suites play it, by touch, on a WordlarkPage (Chromium) or an EnginePage (the
// other engines): where a child taps, the sounds it hears, and the steps that several suites take.
// Each step leaves the checks of what it heard to the suite; it fails only when the game does not go on.
import assert from 'node:assert/strict';

export const kMusic = 'music/Day_With_Kate_060_sec_mp3.mp3';
export const kGood = 'music/claphand.mp3';
export const kBad = 'music/bad.mp3';
export const kDogWord = 'english/animal/dog.mp3';
export const kDogCry = 'animals_sound/dog.mp3';
export const kCatWord = 'english/animal/cat.mp3';
export const kCatCry = 'animals_sound/cat.mp3';
export const kDogLetters = ['letter_sound/d.mp3', 'letter_sound/o.mp3', 'letter_sound/g.mp3'];
// A quiz round ends after this many wrong answers, or this many questions.
export const kLives = 3;
export const kQuestions = 10;

export const count = (list, file) => list.filter((f) => f === file).length;

// Where a child taps, in content units of a W x H screen.
export function spots({ width: W, height: H }) {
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
    cardEnglish: [W - 30, 200], // the card's word, said again
    key, // a key of the spelling exercise's keyboard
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

// The sounds `app` played after the first `mark` of them.
export const soundsSince = async (app, mark) => (await app.sounds()).slice(mark);

// How a visit presses a menu button: a plain tap, or one followed by closing the advert it may bring.
const plainTap = (app) => (spot) => app.tap(...spot);

// The animals grid from the menu, then the dog's card until its word is heard. Gives the sounds heard
// from the grid on.
export async function openDogCard(app, at, { menuTap = plainTap(app), wordLimitMs } = {}) {
  await menuTap(at.menuAnimals);
  await app.waitForScene('scr_animals_list');
  const mark = (await app.sounds()).length;
  await app.tap(...at.gridDog);
  await app.waitForScene('scr_vocabulary');
  await app.waitForSound(kDogWord, 1, wordLimitMs);
  return soundsSince(app, mark);
}

// The dog's spelling exercise: a wrong key until it buzzes (the keyboard comes up a little after the
// word; until then its keys are hidden and taps do nothing), then the word typed. Gives the sounds heard
// from its first letter to the next card's cry.
export async function spellDog(app, at) {
  let mark = (await app.sounds()).length;
  for (let tries = 0; count(await soundsSince(app, mark), kBad) === 0; ++tries) {
    assert.ok(tries < 40, 'the keyboard never came up');
    await app.tap(...at.key('z'));
    await app.waitFrames(10);
  }
  mark = (await app.sounds()).length;
  for (const c of 'dog') await app.tap(...at.key(c));
  await app.waitForSound(kCatCry);
  return soundsSince(app, mark);
}

// From the hub, a quiz round played by touch (always the first picture) until it ends within `limitMs`;
// then home, which answers only after the round is over (it may be a moment after the last answer),
// leads to the menu.
export async function playQuizRound(app, at, limitMs) {
  await app.tap(...at.hubAnimals);
  await app.waitForScene('scr_match_photo');
  const mark = (await app.sounds()).length;
  const end = Date.now() + limitMs;
  let heard = [];
  while (count(heard, kBad) < kLives && count(heard, kGood) < kQuestions) {
    assert.ok(Date.now() < end, `the round did not end: ${count(heard, kGood)} right, ${count(heard, kBad)} wrong`);
    await app.tap(...at.quizFirstPicture);
    await app.waitFrames(40); // the round takes the next answer 500 ms later
    heard = await soundsSince(app, mark);
  }
  for (let tries = 0; (await app.scene()) !== 'scene_play'; ++tries) {
    assert.ok(tries < 60, 'home did not lead back to the menu after the round');
    await app.tap(...at.quizHome);
    await app.waitFrames(20);
  }
  await app.waitForScene('scene_play');
}

// The profile from the menu: `name` typed over the old one (by `typeName`, else key by key), the girl,
// `age`, Save; the service `rankd` must get the name with that age and gender, then home leads to the menu.
export async function saveProfile(app, at, rankd, { name, age, menuTap = plainTap(app), typeName = () => app.type(name) }) {
  await menuTap(at.menuPlayer);
  await app.waitForScene('scr_playerinfo');
  await app.tap(...at.nameField);
  await app.waitForTextField();
  await app.backspace(24);
  await typeName();
  await app.waitFrames(2);
  await app.tap(...at.girl);
  await app.tap(...at.ageField);
  await app.type(age);
  await app.waitFrames(2);
  await app.tap(...at.save);
  const end = Date.now() + 30000;
  let me;
  while (!(me = (await rankd.rankingList()).find((p) => p.playername === name))) {
    assert.ok(Date.now() < end, 'the service never got the saved name');
    await app.waitFrames(5);
  }
  assert.equal(String(me.age), age);
  assert.equal(me.gender, 'F');
  await app.tap(...at.profileHome);
  await app.waitForScene('scene_play');
}

// Home from a card (taken again until the card is ready), then the grid's home: back on the menu.
export async function homeFromCard(app, at) {
  await app.tapUntilScene(...at.cardHome, 'scr_animals_list');
  await app.tap(...at.gridHome);
  await app.waitForScene('scene_play');
}
