// The phone's own keyboard on the profile form: letters for the name, the number keyboard for the age
// (the page's text input asks for it with inputmode "numeric" and the digits pattern), and letters again
// when the child goes back to the name.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { phone } from './lib/profiles.mjs';
import { servedChromium } from './lib/suite.mjs';
import { spots } from './lib/visit.mjs';

const at = spots(phone.content);

// The focused element's keyboard: { id, type, inputmode, pattern }, or null when nothing takes text.
function focusedKeyboard(page) {
  return page.evaluate(() => {
    const f = document.activeElement;
    if (!f || f.tagName !== 'INPUT') return null;
    return { id: f.id, type: f.type, inputmode: f.getAttribute('inputmode'), pattern: f.getAttribute('pattern') };
  });
}

async function waitForKeyboard(page, inputmode) {
  await page.waitForFunction(
    (mode) => document.activeElement?.tagName === 'INPUT' && document.activeElement.getAttribute('inputmode') === mode,
    { timeout: 30000, polling: 50 },
    inputmode,
  );
  return focusedKeyboard(page);
}

describe('the keyboards of the profile form on a phone', { concurrency: false }, () => {
  const served = servedChromium();
  let app;

  before(async () => {
    app = await served.open(phone, '?ads=off');
  });

  it('the name field brings letters, the age field the number keyboard, and back', async () => {
    await app.tapUntilScene(...at.menuPlayer, 'scr_playerinfo');
    await app.tap(...at.nameField);
    const name = await waitForKeyboard(app.page, 'text');
    assert.equal(name.id, 'wordlark-text');
    assert.equal(name.pattern, null);

    await app.tap(...at.ageField);
    const age = await waitForKeyboard(app.page, 'numeric');
    assert.deepEqual(age, { id: 'wordlark-text', type: 'text', inputmode: 'numeric', pattern: '[0-9]*' });
    await app.page.keyboard.type('7');

    await app.tap(...at.nameField);
    const again = await waitForKeyboard(app.page, 'text');
    assert.equal(again.pattern, null);
    assert.deepEqual(app.errors, []);
  });
});
