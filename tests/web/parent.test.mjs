// The parent area in the browser on the phone profile, by touch: the menu's padlock leads in, a setting
// tapped is saved in the child's own folder of the page's storage, and the export is handed over as a
// download.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, it } from 'node:test';
import { env } from './lib/env.mjs';
import { phone } from './lib/profiles.mjs';
import { servedChromium } from './lib/suite.mjs';
import { storedFile } from './lib/wordlark_page.mjs';

const { width: W, height: H } = phone.content;
const kPadlock = [22, H - 22];
// The parent area's four tabs across the top, and the 60 s choice of the quiz clock's row.
const kTab = (i) => [10 + 36 + i * 76, 60];
const kClock60 = [W - 10 - 150 + 47.3 * 1.5 + 4, 198];
const kExport = [W / 2, 154];

describe('the parent area on a phone, by touch', { concurrency: false }, () => {
  const served = servedChromium();
  let app;

  before(async () => {
    app = await served.open(phone, '?ads=off');
  });

  it('opens from the padlock, keeps a relaxed quiz clock for the child and hands over the export', async () => {
    await app.tap(...kPadlock);
    await app.passParentalGate();
    await app.waitForScene('scr_parent');
    await app.tap(...kTab(1));
    await app.tap(...kClock60);
    await app.page.evaluate(() => window.wordlark.saved());
    const settings = storedFile(await app.storedFiles(), 'child-1/settings.json');
    assert.ok(settings, 'the settings are in the first child\'s folder');
    assert.equal(JSON.parse(settings.toString('utf8')).quiz_clock_seconds, 60);
    fs.mkdirSync(env.outDir, { recursive: true });
    await app.page.screenshot({ path: path.join(env.outDir, 'phone_parent_settings.png') });
    await app.tap(...kTab(2));
    await app.tap(...kExport);
    await app.waitForConsole('the child\'s data is offered as the download wordlark-export-child-1.json');
    await app.page.screenshot({ path: path.join(env.outDir, 'phone_parent_data.png') });
  });
});
