// Keeps the page working where a phone has no signal: the page, its core,
// its icons and the help pages are cached when the worker installs; every
// request of the site is then answered from the cache at once and refreshed
// from the network behind it, so the next visit shows what was published.
// The downloads (installers, packages) are left to the network: they are
// large and of no use offline.
'use strict';

const CACHE = 'belvano-1';
const CORE = [
    './', 'index.html', 'style.css', 'app.js', 'belvano-core.js', 'belvano-core.wasm',
    'manifest.webmanifest', 'icons/belvano.svg', 'icons/belvano.png',
    'screenshots/main-window.png',
];

// The help pages are the ones the home page links to, whatever the build put there.
async function helpPages() {
    try {
        const reply = await fetch('./', {cache: 'no-cache'});
        const page = await reply.text();
        return [...page.matchAll(/href="(help\/[^"#]+)"/g)].map((match) => match[1]);
    } catch (e) {
        return [];
    }
}

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        const pages = await helpPages();
        if (pages.length)
            pages.push('help/belvano.css');
        await cache.addAll(CORE);
        // A help page missing from a build is no reason to fail the install.
        await Promise.all(pages.map((page) => cache.add(page).catch(() => undefined)));
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name !== CACHE)
                await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

const DOWNLOADS = new URL('downloads/', self.registration.scope).href;

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin
        || request.url.startsWith(DOWNLOADS))
        return;
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        const cached = await cache.match(request, {ignoreSearch: true});
        const fresh = fetch(request).then((reply) => {
            if (reply.ok)
                cache.put(request, reply.clone());
            return reply;
        });
        if (cached) {
            fresh.catch(() => undefined);
            event.waitUntil(fresh.then(() => undefined, () => undefined));
            return cached;
        }
        return fresh;
    })());
});
