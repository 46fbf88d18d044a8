// Keeps the page working where a phone has no signal. Every request of the
// site goes to the network first, past the browser's own cache, and what comes
// back is kept; only when the network fails is the kept copy used. So a visit
// online always gets the newest release, its page, script and core together,
// and a visit offline the ones the last visit got. A page is kept once
// whatever its query (?utm_source=...): the site serves the same page for any.
// Each release keeps its copies apart: the build names it after the site's
// files, so a new release brings a new worker, which fills a cache of its own
// and, once active, deletes those of older releases.
// The downloads (installers, packages) are left to the network: they are
// large and of no use offline.
'use strict';

const RELEASE = '@BELVANO_SITE_RELEASE@';
const PREFIX = 'belvano-';
const CACHE = PREFIX + RELEASE;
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

// Fetched past the browser's cache, which may still hold an older release.
function fresh(address) {
    return new Request(address, {cache: 'reload'});
}

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        const pages = await helpPages();
        if (pages.length)
            pages.push('help/belvano.css');
        await cache.addAll(CORE.map(fresh));
        // A help page missing from a build is no reason to fail the install.
        await Promise.all(pages.map((page) => cache.add(fresh(page)).catch(() => undefined)));
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith(PREFIX) && name !== CACHE)
                await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

const DOWNLOADS = new URL('downloads/', self.registration.scope).href;

// The address a reply is kept under: without query or fragment.
function keyOf(request) {
    const url = new URL(request.url);
    url.search = '';
    url.hash = '';
    return url.href;
}

// The browser keeps scripts and pictures in memory and may hand them to the
// next page without asking the worker, by the server's caching headers; the
// worker's replies say to ask each time.
function revalidated(reply) {
    if (reply.type !== 'basic' && reply.type !== 'default')
        return reply;
    const headers = new Headers(reply.headers);
    headers.set('Cache-Control', 'no-cache');
    return new Response(reply.body, {status: reply.status, statusText: reply.statusText, headers});
}

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin
        || request.url.startsWith(DOWNLOADS))
        return;
    event.respondWith((async () => {
        const key = keyOf(request);
        try {
            // Revalidated with the server, so never an older release's copy.
            const reply = await fetch(request, {cache: 'no-cache'});
            if (reply.ok && reply.type === 'basic' && !reply.redirected) {
                const copy = reply.clone();
                event.waitUntil(caches.open(CACHE).then((cache) => cache.put(key, copy)));
            }
            return revalidated(reply);
        } catch (error) {
            const cache = await caches.open(CACHE);
            const kept = await cache.match(key);
            if (kept)
                return revalidated(kept);
            throw error;
        }
    })());
});
