// Wordlark as an installed app: the browser's own installability check, a whole visit with the network
// cut and the ranking service stopped after one online visit, a rebuilt page that replaces the cache
// whole, a worker of a build whose program had plain names handing over to one with hashed names, and a
// first menu frame that does not wait for the resource folder.
//
// Everything is real: the ranking service serving the page on a loopback port, Debian's Chromium with
// its service worker, Cache Storage and IndexedDB, and the build's own step that names the cache.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { env } from './lib/env.mjs';
import { cacheContents, cacheNames, copySite, rewriteWorker, sha256, siteBuild, waitForOffline, waitForWaitingWorker } from './lib/offline.mjs';
import { phone } from './lib/profiles.mjs';
import { servedChromium, steps } from './lib/suite.mjs';
import { homeFromCard, kDogLetters, openDogCard, playQuizRound, spots } from './lib/visit.mjs';
import { storedFile } from './lib/wordlark_page.mjs';

// Adverts off: an interstitial may come with any button press and would take the taps meant for the game.
const kQuery = '?ads=off&consent=board&consent_photo=on';
const at = spots(phone.content);

async function playCard(app) {
  const heard = await openDogCard(app, at, { wordLimitMs: 20000 });
  assert.deepEqual(heard.filter((f) => f.startsWith('letter_sound/')), kDogLetters);
  await homeFromCard(app, at);
}

describe('installable: the browser finds nothing missing, and the first menu frame does not wait', { concurrency: false }, () => {
  const served = servedChromium();
  let app;
  const responses = [];
  let atReady = -1;

  before(async () => {
    app = await served.open(phone, kQuery, (page) => page.on('response', (r) => responses.push(new URL(r.url()).pathname)));
    atReady = responses.filter((p) => p.startsWith('/assets/')).length;
  });

  it('the first menu frame is drawn while most of the resource folder has not arrived', async () => {
    const total = siteBuild(env.webDir).files.filter(([f]) => f.startsWith('assets/')).length;
    assert.ok(atReady > 0, 'the menu fetched its pictures');
    assert.ok(atReady < total / 4, `${atReady} of ${total} resource files fetched before the first menu frame`);
  });

  it('the rest arrives in the background: the whole build ends up in one cache named by its hash', async () => {
    await waitForOffline(app.page);
    const build = siteBuild(env.webDir);
    assert.deepEqual(await cacheNames(app.page), [`wordlark-${build.hash}`]);
    const cached = await cacheContents(app.page, `wordlark-${build.hash}`);
    assert.equal(Object.keys(cached).length, build.files.length);
    for (const [file] of build.files) {
      assert.equal(cached[file], sha256(fs.readFileSync(path.join(env.webDir, file))), file);
    }
  });

  it('the browser reports no installability errors, and reads the manifest as written', async () => {
    const cdp = await app.page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const data = JSON.parse(manifest.data);
    assert.equal(data.name, 'Wordlark');
    assert.equal(data.orientation, 'portrait');
    assert.ok(['fullscreen', 'standalone'].includes(data.display));
    const sizes = data.icons.map((i) => `${i.sizes} ${i.purpose}`);
    for (const s of ['192x192 any', '512x512 any', '512x512 maskable', '180x180 any']) assert.ok(sizes.includes(s), s);
    await cdp.detach();
  });

  it('each icon is a PNG of the size the manifest gives it', async () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(env.webDir, 'manifest.webmanifest'), 'utf8'));
    for (const icon of manifest.icons) {
      const png = fs.readFileSync(path.join(env.webDir, icon.src));
      const [w, h] = [png.readUInt32BE(16), png.readUInt32BE(20)];
      assert.equal(`${w}x${h}`, icon.sizes, icon.src);
    }
  });
});

describe('after one online visit, the game plays with the network cut and the service stopped', { concurrency: false }, () => {
  const step = steps();
  const served = servedChromium();
  let app, record, key;

  before(async () => {
    app = await served.open(phone, kQuery);
  });

  step('online: the hub registers the player; the build is stored', async () => {
    await app.tap(...at.menuHub);
    await app.waitForScene('scr_voc_olympic');
    await app.waitForConsole('total player:1', 20000);
    await waitForOffline(app.page);
    await app.saved();
    const files = await app.storedFiles();
    record = JSON.parse(storedFile(files, 'playerinfo.json').toString('utf8'));
    key = storedFile(files, 'player.key')?.toString('utf8');
    assert.equal(record[0].connected, true);
    assert.ok(key);
  });

  step('offline, the service stopped: the page starts from the cache alone', async () => {
    await served.rankd.stop();
    await app.page.setOfflineMode(true);
    const fromNetwork = [];
    app.page.on('response', (r) => {
      if (!r.fromServiceWorker()) fromNetwork.push(r.url());
    });
    await app.goto(app.page.url());
    assert.equal(await app.scene(), 'scene_play');
    assert.deepEqual(fromNetwork, [], 'every file came from the cache');
  });

  step('a card: the dog with its letters and its word', async () => {
    await playCard(app);
  });

  step('the hub shows the board from the file and says the network is gone', async () => {
    app.console = [];
    await app.tap(...at.menuHub);
    await app.waitForScene('scr_voc_olympic');
    await app.waitForConsole('Network error!', 20000);
    await app.waitForConsole('#myApp.ranking_data:', 20000);
  });

  step('a quiz round to its end, and home to the menu', async () => {
    await playQuizRound(app, at, 60000);
  });

  step('the record and the player key are kept, and a second offline start finds them', async () => {
    await app.saved();
    let files = await app.storedFiles();
    assert.deepEqual(JSON.parse(storedFile(files, 'playerinfo.json').toString('utf8')), record);
    assert.equal(storedFile(files, 'player.key')?.toString('utf8'), key);
    await app.reload();
    assert.equal(await app.scene(), 'scene_play');
    files = await app.storedFiles();
    assert.deepEqual(JSON.parse(storedFile(files, 'playerinfo.json').toString('utf8')), record);
    assert.deepEqual(app.errors, [], 'no script errors on the page');
  });
});

describe('a rebuilt page replaces the cache whole', { concurrency: false }, () => {
  const step = steps();
  let site, app, first;

  // The build served from a copy, changed the way a rebuild changes it: the page, the program's
  // surroundings and a resource file differ, and the build step names a new cache.
  const rebuild = () => {
    fs.appendFileSync(path.join(site.dir, 'index.html'), '<!-- rebuilt -->\n');
    fs.appendFileSync(path.join(site.dir, 'assets/LICENSES'), '\nrebuilt\n');
    rewriteWorker(site.dir);
  };

  before(() => {
    site = copySite();
  });
  const served = servedChromium({ webDir: () => site.dir });
  after(() => site?.remove());

  before(async () => {
    app = await served.open(phone, kQuery);
    await waitForOffline(app.page);
    first = siteBuild(site.dir);
  });

  step('while the new build installs, the running page keeps the old one', async () => {
    rebuild();
    const second = siteBuild(site.dir);
    assert.notEqual(second.hash, first.hash);
    // A start finds the new worker; it installs beside the old cache and waits.
    await app.reload();
    await waitForWaitingWorker(app.page);
    const names = (await cacheNames(app.page)).sort();
    assert.deepEqual(names, [`wordlark-${first.hash}`, `wordlark-${second.hash}`].sort());
    const page = await app.page.evaluate(() => fetch('index.html').then((r) => r.text()));
    assert.ok(!page.includes('rebuilt'), 'the running page is still served the old build');
  });

  step('the next start hands over: only the new cache is left, holding exactly the new build', async () => {
    const second = siteBuild(site.dir);
    await app.reload();
    await app.page.waitForFunction(async () => (await caches.keys()).length === 1, { timeout: 30000, polling: 100 });
    assert.deepEqual(await cacheNames(app.page), [`wordlark-${second.hash}`]);
    const cached = await cacheContents(app.page, `wordlark-${second.hash}`);
    assert.equal(Object.keys(cached).length, second.files.length);
    for (const [file] of second.files) {
      assert.equal(cached[file], sha256(fs.readFileSync(path.join(site.dir, file))), file);
    }
    const page = await app.page.evaluate(() => fetch('index.html').then((r) => r.text()));
    assert.ok(page.includes('rebuilt'));
    assert.equal(await app.scene(), 'scene_play');
  });

  step('a file that changes under an install fails it: the old build stays in charge, untouched', async () => {
    const before = siteBuild(site.dir);
    rebuild();
    // The server now has a file the new worker's list does not know: a build half replaced.
    fs.appendFileSync(path.join(site.dir, 'assets/levels.json'), ' ');
    // The browser looks for a new worker now, as it does at a start.
    const state = await app.page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      const found = new Promise((ok) => reg.addEventListener('updatefound', () => ok(reg.installing), { once: true }));
      await reg.update().catch(() => {});
      const w = await found;
      if (w.state !== 'redundant' && w.state !== 'installed') {
        await new Promise((ok) => w.addEventListener('statechange', () => ['installed', 'redundant'].includes(w.state) && ok()));
      }
      return w.state;
    });
    assert.equal(state, 'redundant', 'the install was refused');
    const names = await cacheNames(app.page);
    assert.ok(names.includes(`wordlark-${before.hash}`), 'the old cache is kept');
    const page = await app.page.evaluate(() => fetch('index.html').then((r) => r.text()));
    assert.equal(page.split('rebuilt').length - 1, 1, 'still the build before');
  });
});

// The page as builds made it before the program was named by its contents: wordlark.js loading
// wordlark.wasm, the page asking for wordlark.js, the worker keeping those names.
const kHashedProgram = /^wordlark\.[0-9a-f]{8}\.(js|wasm)$/;
function namePlainly(dir) {
  const names = fs.readdirSync(dir);
  const js = names.find((f) => kHashedProgram.test(f) && f.endsWith('.js'));
  const wasm = names.find((f) => kHashedProgram.test(f) && f.endsWith('.wasm'));
  for (const f of names) {
    if (/^(wordlark\.[0-9a-f]{8}\.(js|wasm)|index\.html)\.(gz|br)$/.test(f)) fs.rmSync(path.join(dir, f));
  }
  const script = fs.readFileSync(path.join(dir, js), 'utf8');
  fs.writeFileSync(path.join(dir, 'wordlark.js'), script.replace(`"${wasm}"`, '"wordlark.wasm"'));
  fs.rmSync(path.join(dir, js));
  fs.renameSync(path.join(dir, wasm), path.join(dir, 'wordlark.wasm'));
  const index = path.join(dir, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace(`'${js}'`, "'wordlark.js'"));
  rewriteWorker(dir);
}

describe('a worker of a build with plainly named program files hands over to the hashed names', { concurrency: false }, () => {
  const step = steps();
  let site, app, old;
  const program = () => app.page.evaluate(() => [...document.scripts].map((s) => s.src).filter((s) => /wordlark[.][^/]*js$/.test(s)));

  before(() => {
    site = copySite();
    namePlainly(site.dir);
  });
  const served = servedChromium({ webDir: () => site.dir });
  after(() => site?.remove());

  before(async () => {
    app = await served.open(phone, kQuery);
    await waitForOffline(app.page);
    old = siteBuild(site.dir);
    assert.ok(old.files.some(([f]) => f === 'wordlark.wasm'), 'the old worker keeps the plain names');
  });

  step('the new build replaces the plain names on the server; the running page keeps its own', async () => {
    // As the build does: the plainly named program goes, the hashed one comes with its page and worker.
    fs.rmSync(path.join(site.dir, 'wordlark.js'));
    fs.rmSync(path.join(site.dir, 'wordlark.wasm'));
    fs.cpSync(env.webDir, site.dir, { recursive: true, preserveTimestamps: true });
    const fresh = siteBuild(site.dir);
    assert.notEqual(fresh.hash, old.hash);
    await app.reload();
    assert.deepEqual(await program(), [served.url('wordlark.js')], 'the old build starts from its cache');
    assert.equal(await app.scene(), 'scene_play');
    await waitForWaitingWorker(app.page);
    assert.deepEqual((await cacheNames(app.page)).sort(), [`wordlark-${old.hash}`, `wordlark-${fresh.hash}`].sort());
  });

  step('the next start runs the hashed program from the new cache alone', async () => {
    const fresh = siteBuild(site.dir);
    await app.reload();
    await app.page.waitForFunction(async () => (await caches.keys()).length === 1, { timeout: 30000, polling: 100 });
    assert.deepEqual(await cacheNames(app.page), [`wordlark-${fresh.hash}`]);
    const cached = Object.keys(await cacheContents(app.page, `wordlark-${fresh.hash}`));
    assert.ok(!cached.includes('wordlark.js') && !cached.includes('wordlark.wasm'), 'no plain name is kept');
    const [js] = fresh.files.map(([f]) => f).filter((f) => kHashedProgram.test(f) && f.endsWith('.js'));
    assert.ok(cached.includes(js), js);
    assert.deepEqual(await program(), [served.url(js)]);
    assert.equal(await app.scene(), 'scene_play');
    assert.deepEqual(app.errors, [], 'no script errors on the page');
  });
});
