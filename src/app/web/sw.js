// The page's service worker: keeps every file of one build in a cache named after the build's version, so
// the game starts and plays offline, and a later visit downloads nothing but this script. A new build
// (another version here) fills its own cache and takes over at the next start, once no page of the old one
// is open; the old caches are then deleted. tools/web/finish_page.py writes the version and the files.
var VERSION = '@VERSION@';
var FILES = @FILES@;
var CACHE = 'jollyport-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Revalidated, not fetched again: the server answers 304 for what the browser already holds.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'no-cache' }); }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('jollyport-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }));
});

self.addEventListener('fetch', function (event) {
  var req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // The page's address may carry options (?lang=es): it is still the one page.
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(req, { ignoreSearch: req.mode === 'navigate' }).then(function (hit) {
      return hit || fetch(req);
    });
  }));
});
