// The page's service worker: after one visit Wordlark starts and plays with no network at all.
//
// Each build has one cache, "wordlark-" + the build's content hash, holding the page, the program and
// every file of the resource folder. Installing fills it completely (each file checked against the
// build's digest, so a server that changed build meanwhile fails the install instead of mixing two);
// only then does this worker activate and delete the caches of other builds. A page is served by one
// worker, from that worker's own cache, for its whole life: a new build waits until the page starts
// again (99_boot.js hands over before the program runs), so no page ever mixes two builds.
//
// Only the files of the build are answered from the cache. Everything else, the ranking service above
// all, goes to the network untouched and is never stored: without a network those requests fail, and
// the app behaves as it does offline on the desktop.
//
// tools/web/offline.py writes the build in place of the token below: {hash, files: [[path, digest]]},
// the files in the order the screens need them.
const BUILD = __WORDLARK_BUILD__;
const CACHE_PREFIX = 'wordlark-';
const CACHE = CACHE_PREFIX + BUILD.hash;
// Fewer than the browser's six connections to the server, so the page's own loads are never queued behind the
// install.
const FETCHES_AT_ONCE = 4;
const DIGEST_HEX = 16;

const scope = new URL(self.registration.scope);
// Decoded path -> [the URL it is stored under, its digest]. Paths are compared decoded, as the page
// escapes names ("@2x" as "%402x") that the list keeps plain.
const files = new Map();
for (const [path, digest] of BUILD.files) {
  const url = new URL(path, scope).href;
  files.set(decodeURIComponent(new URL(url).pathname), [url, digest]);
}
const indexPath = decodeURIComponent(new URL('index.html', scope).pathname);

async function hex(buffer) {
  const bytes = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('').slice(0, DIGEST_HEX);
}

// Fetches what the cache lacks, in list order, a few at a time. A file already there was checked when
// it was stored (the same hash means the same bytes), so an install cut short goes on where it stopped.
async function fill() {
  const cache = await caches.open(CACHE);
  const have = new Set((await cache.keys()).map((r) => r.url));
  const todo = [...files.values()].filter(([url]) => !have.has(url));
  let next = 0;
  const worker = async () => {
    while (next < todo.length) {
      const [url, digest] = todo[next++];
      // Revalidated with the server: never a copy of an older build from the HTTP cache.
      const response = await fetch(url, { cache: 'no-cache' });
      if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
      const body = await response.clone().arrayBuffer();
      if ((await hex(body)) !== digest) throw new Error(`${url} is not the file of build ${BUILD.hash}`);
      await cache.put(url, response);
    }
  };
  await Promise.all(Array.from({ length: FETCHES_AT_ONCE }, worker));
}

self.addEventListener('install', (event) => {
  event.waitUntil(fill());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
    }
    // The first visit's page is served from here on too (the same build: it has no worker before).
    await self.clients.claim();
  })());
});

// The page asks a waiting worker to take over at its start, before it has loaded anything.
self.addEventListener('message', (event) => {
  if (event.data === 'wordlark-activate') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  let path = decodeURIComponent(url.pathname);
  // The page itself, whatever its address says (?lang=..., a path ending in a slash).
  if (request.mode === 'navigate' && (path === scope.pathname || path === indexPath)) path = indexPath;
  else if (url.search) return;
  const entry = files.get(path);
  if (!entry) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(entry[0])).then((hit) => hit || fetch(request)));
});
