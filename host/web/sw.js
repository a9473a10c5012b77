// The page's service worker: it keeps a copy of every file the page needs, so that once
// visited the page (or the app installed from it) plays offline. The network comes first, so
// a new build is seen at once while online; the copy answers only when the network fails, and
// each answer from the network renews it.
'use strict';
const cacheName = 'tav';
const files = ['./', 'tav.js', 'tav.wasm', 'poster.png', 'manifest.webmanifest', 'tav-32.png',
  'tav-192.png', 'tav-512.png', 'data/kiksa.tav', 'data/leka.tav', 'data/galzarit.tav',
  'data/bambrz.tav', 'data/city.tav', 'data/kakka.tav', 'data/scenes.txt'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) =>
    cache.addAll(files.map((name) => new Request(name, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

// The page itself is kept under './' whatever its address holds (index.html, ?virtual, #t=).
function cacheKey(request) {
  return request.mode === 'navigate' ? new URL('./', self.registration.scope).href : request;
}

async function answer(request) {
  const cache = await caches.open(cacheName);
  try {
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') await cache.put(cacheKey(request), response.clone());
    return response;
  } catch (error) {
    const kept = await cache.match(cacheKey(request), { ignoreSearch: true });
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(request));
});
