// Starts Debian's Chromium (or the one named by WORDLARK_CHROMIUM) headless, with a fresh profile folder
// that is removed when the browser closes.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const kNames = ['chromium', 'chromium-browser', 'google-chrome'];

// The browser to drive: the setting when given, else the first of kNames on PATH; null when none is found.
export function findChromium(env = process.env) {
  if (env.WORDLARK_CHROMIUM) return fs.existsSync(env.WORDLARK_CHROMIUM) ? env.WORDLARK_CHROMIUM : null;
  for (const dir of (env.PATH || '').split(path.delimiter)) {
    for (const name of kNames) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

// Flags for a quiet, closed-network run. The sandbox goes off only for root, where Chromium refuses to
// start with it; a normal user keeps it.
export function chromiumFlags() {
  const flags = [
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--autoplay-policy=user-gesture-required',
  ];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  return flags;
}

export async function launchChromium() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no Chromium found: install chromium or set WORDLARK_CHROMIUM');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-chromium-'));
  const browser = await puppeteer.launch({ executablePath, headless: true, userDataDir, args: chromiumFlags() });
  // The profile folder goes once the browser's process has ended (close() waits for that).
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      fs.rmSync(userDataDir, { recursive: true, force: true });
    }
  };
  return browser;
}
