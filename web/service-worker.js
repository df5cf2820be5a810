// Keeps the game's files for offline play. The build writes the file list and a version made
// from the files' contents into the two lines below, so a new build gets a cache of its own and
// the old one goes once the new one is complete.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'animal-transport-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      // Checked with the server, so what the page has just downloaded is not fetched again
      // (the server answers "not modified") and nothing stale gets in.
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('animal-transport-') && k !== CACHE)
        .map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The cache, opened once for all of a page's requests.
let keptCache = null;
function kept() {
  if (!keptCache) keptCache = caches.open(CACHE).catch((e) => { keptCache = null; throw e; });
  return keptCache;
}

// The kept files come from the cache (the page's query string does not matter); anything else
// from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith(
    kept()
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(request)));
});
