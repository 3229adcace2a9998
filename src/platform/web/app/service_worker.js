// The game's service worker: every file of one version of the game in one cache, served from
// there with or without a network; push messages handed to the open game, or shown as a
// notification whose tap opens it. The build writes it as sw.js, with the version (a hash of
// every file) and the file list filled in.
'use strict';
const VERSION = '@LUDO_VERSION@';
const FILES = [@LUDO_FILES@];
const CACHE = 'ludo-' + VERSION;
const PAGE = new URL('index.html', self.registration.scope).href;

// The game's page at any of its addresses ("./", "index.html?seed=1"); other pages of the site
// are what they are.
function isGamePage(address) {
  const at = new URL(address);
  return at.pathname === new URL(self.registration.scope).pathname || at.href.split(/[?#]/)[0] === PAGE;
}

// A new version fills its own cache in the background and then waits: it takes over only when
// no page of the old one is open, at the next start, never in the middle of a match.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    // Straight from the network, past the browser's HTTP cache (not even revalidated there, which
    // a server could answer with a stale copy): the new version's files, none kept from the old.
    cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('ludo-') && name !== CACHE) await caches.delete(name);
    // The first visit's page is served by this version from now on too.
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = request.mode === 'navigate' && isGamePage(request.url)
      ? await cache.match(PAGE)
      : await cache.match(request, { ignoreSearch: true });
    return hit || fetch(request);
  })());
});

self.addEventListener('message', (event) => {
  if (event.data && event.data.ludo === 'version' && event.ports[0]) event.ports[0].postMessage(VERSION);
});

// ---- push messages

// What the game itself accepts (its parser has the final word): an object whose notification,
// from, link and data members, where present, are of the right kinds.
function wellFormed(message) {
  const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
  const isText = (v) => v === undefined || typeof v === 'string';
  if (!isObject(message)) return 'not a JSON object';
  const n = message.notification;
  if (n !== undefined) {
    if (!isObject(n)) return "'notification' is not an object";
    if (!isText(n.title) || !isText(n.body)) return "'notification' has a member that is not a text";
    if (n.android !== undefined && (!isObject(n.android) || !isText(n.android.channel_id)))
      return "'notification.android' is not an object of texts";
  }
  if (!isText(message.from) || !isText(message.link)) return "'from' or 'link' is not a text";
  if (message.data !== undefined) {
    if (!isObject(message.data)) return "'data' is not an object";
    if (!Object.values(message.data).every((v) => typeof v === 'string')) return "a data value is not a text";
  }
  return '';
}

// The open pages of the game itself (another page of the same site is not the game).
async function gamePages() {
  const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  return pages.filter((page) => isGamePage(page.url));
}

self.addEventListener('push', (event) => {
  const text = event.data ? event.data.text() : '';
  event.waitUntil((async () => {
    const pages = await gamePages();
    const inView = pages.filter((page) => page.visibilityState === 'visible');
    if (inView.length > 0) {
      // The game in view hands it to its handlers, and says itself what it refused.
      for (const page of inView) page.postMessage({ ludoPush: text });
      return;
    }
    let message, why;
    try {
      message = JSON.parse(text);
      why = wellFormed(message);
    } catch (err) {
      why = 'not valid JSON';
    }
    if (why) {
      console.warn('push: dropped a message that is not a push message: ' + why);
      return;
    }
    const note = message.notification || {};
    await self.registration.showNotification(note.title || 'Ludo', {
      body: note.body || '',
      icon: 'icons/icon-192.png',
      data: { ludoPush: text },
    });
  })());
});

// A tap on the notification: the game's page is brought up (opened when there is none) and
// the message handed to it, which then reports it as a message that launched the game.
self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  const text = event.notification.data && event.notification.data.ludoPush;
  event.waitUntil((async () => {
    const pages = await gamePages();
    let page = pages[0];
    if (page) {
      await page.focus().catch(() => {});
    } else {
      page = await self.clients.openWindow(PAGE);
    }
    if (page && typeof text === 'string') page.postMessage({ ludoPush: text });
  })());
});
