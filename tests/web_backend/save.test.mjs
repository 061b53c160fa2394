// The documents folder in a real browser: a save is written through to IndexedDB in one transaction, so a
// tab killed in the middle of it finds, when opened again, the record as it was before the save, whole.
// The page is the built one (build-web/), served from a folder; skipped where it or Chromium is missing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Browser, findChromium, serveFolder } from './cdp_pipe.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const web = process.env.WORDLARK_WEB_DIR || path.join(root, 'build-web');
const chromium = findChromium();
const hasPage = fs.existsSync(path.join(web, 'index.html')) && fs.readdirSync(web).some((f) => f.endsWith('.wasm'));
const missing = !hasPage ? `${web} has no page (make web-build)`
              : !chromium ? 'no Chromium' : false;

const kRecord = '/wordlark/documents/child-1/playerinfo.json';
// The profile screen from the menu, a name typed into its field, Save (content units of 320 x 570).
const profileVisit = (name) => `wait 300\ntap 259 405\nwait 800\ntap 190 179\ntype ${name}\ntap 110 519\nwait 300\n`;
const pageUrl = (origin, script) => `${origin}/?ads=off&seed=1&script=${encodeURIComponent(script)}`;
const storedName = (page) =>
  page.evaluate(`JSON.parse(new TextDecoder().decode(FS.readFile('${kRecord}')))[0].playername`);

// In the page before its own code: the write-through of the record stops in the debugger right after it
// has put the new record into its IndexedDB transaction, before the transaction can commit.
const kHoldTheSave = `
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value, key) {
    const request = put.apply(this, arguments);
    if (String(key) === '${kRecord}') { debugger; }
    return request;
  };`;

test('a tab killed in the middle of a save finds the old record, whole', { skip: missing, timeout: 180000 }, async () => {
  const server = await serveFolder(web);
  const browser = await Browser.launch(chromium);
  try {
    // The record as it is before: saved and written through.
    const first = await browser.open(pageUrl(server.origin, profileVisit('Ann')));
    await first.waitFor('window.wordlark && wordlark.scriptDone');
    await first.evaluate('wordlark.saved()');
    assert.equal(await storedName(first), 'Ann');
    await first.kill();

    // The next save is killed with its transaction open.
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    await browser.send('Page.enable', {}, sessionId);
    await browser.send('Debugger.enable', {}, sessionId);
    await browser.send('Page.addScriptToEvaluateOnNewDocument', { source: kHoldTheSave }, sessionId);
    await browser.send('Emulation.setDeviceMetricsOverride', { width: 412, height: 915, deviceScaleFactor: 1, mobile: true }, sessionId);
    const held = browser.event('Debugger.paused', sessionId, (p) => p.reason === 'other' || p.reason === 'debugCommand', 60000);
    await browser.send('Page.navigate', { url: pageUrl(server.origin, profileVisit('Bob')) }, sessionId);
    const pause = await held;
    // What the killed save was putting: the new record (the form shows the stored name, and the typing
    // goes on after it).
    const putting = await browser.send('Debugger.evaluateOnCallFrame', {
      callFrameId: pause.callFrames[0].callFrameId, returnByValue: true,
      expression: 'JSON.parse(new TextDecoder().decode(value.contents))[0].playername' }, sessionId);
    assert.equal(putting.result.value, 'AnnBob');
    // The tab's renderer dies where it stands (closing the tab would let the paused script run on and
    // commit the save first).
    await browser.send('Inspector.enable', {}, sessionId);
    const crashed = browser.event('Inspector.targetCrashed', sessionId, () => true, 30000);
    browser.send('Page.crash', {}, sessionId).catch(() => {});  // answered by nobody: the renderer is gone
    await crashed;
    await browser.send('Target.closeTarget', { targetId }).catch(() => {});

    // Opened again: the record before the killed save, whole; the page plays on.
    const again = await browser.open(`${server.origin}/?ads=off`);
    await again.waitFor('window.wordlark && wordlark.ready');
    assert.equal(await storedName(again), 'Ann');
    const levels = await again.evaluate(`JSON.parse(new TextDecoder().decode(FS.readFile('/wordlark/documents/child-1/levels.json'))) !== null`);
    assert.equal(levels, true, 'the other documents are whole too');
    await again.kill();
  } finally {
    await browser.close();
    await server.close();
  }
});
