// Keeps the page working where a phone has no signal, or a weak one.
// A worker belongs to one release: the build writes into it every file of
// that release with its SHA-256, and it keeps exactly those bytes in a cache
// of its own. Installing takes each file from the browser's cache, where the
// first visit has just put it, and asks the server only for what is missing
// or from another release; a file it cannot get as its release has it fails
// the install, and the half-filled cache is deleted. Nothing fetched later is
// ever stored: a page, its script and its core come from one release.
// A page (the home page, a help page) is asked of the server for a short
// while: the same bytes as the release's, or no answer in time, and the page
// and all it loads come from the cache; a page of another release comes from
// the server with everything it loads, and the browser installs that
// release's worker behind it.
// The downloads (installers, packages) are left to the network: they are
// large and of no use offline.
'use strict';

const RELEASE = '@BELVANO_SITE_RELEASE@';
const PREFIX = 'belvano-';
const CACHE = PREFIX + RELEASE;
// Address (relative to the worker) -> SHA-256 of the release's bytes.
const FILES = @BELVANO_SITE_FILES@;
// How long a page waits for the server before the kept copy answers.
const NETWORK_WAIT_MS = 3000;

const SCOPE = self.registration.scope;
const DOWNLOADS = new URL('downloads/', SCOPE).href;
const HOME = new URL('./', SCOPE).href;

async function sha256(buffer) {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
    return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The reply to keep for a file: its bytes as the release has them, or none.
async function releaseCopy(address, mode) {
    let reply;
    try {
        reply = await fetch(address, {cache: mode});
    } catch (e) {
        return null;
    }
    if (!reply.ok || reply.redirected)
        return null;
    const body = await reply.arrayBuffer();
    if (await sha256(body) !== FILES[address])
        return null;
    const headers = new Headers({'Content-Type': reply.headers.get('Content-Type') || ''});
    return new Response(body, {status: 200, headers});
}

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        try {
            await Promise.all(Object.keys(FILES).map(async (address) => {
                // What the page has just loaded, else the server itself.
                const copy = await releaseCopy(address, 'force-cache')
                    || await releaseCopy(address, 'reload');
                if (!copy)
                    throw new Error(address + ': not as release ' + RELEASE + ' has it');
                await cache.put(new URL(address, SCOPE).href, copy);
            }));
        } catch (error) {
            await caches.delete(CACHE);
            throw error;
        }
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

// The address a file is kept under: without query or fragment; the home page
// under its folder's name.
function keyOf(request) {
    const url = new URL(request.url);
    url.search = '';
    url.hash = '';
    if (url.href === HOME + 'index.html')
        return HOME;
    return url.href;
}

// The pages shown from another release than this worker's: what they load
// comes from the server too.
const otherRelease = new Set();

// Replies say to ask the worker each time: the browser may otherwise hand a
// script or a picture from its memory to a page of another release.
function revalidated(reply) {
    const headers = new Headers(reply.headers);
    headers.set('Cache-Control', 'no-cache');
    return new Response(reply.body, {status: reply.status, statusText: reply.statusText, headers});
}

function withTimeout(promise, ms) {
    return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('no answer in time')), ms);
        promise.then((value) => { clearTimeout(timer); resolve(value); },
                     (error) => { clearTimeout(timer); reject(error); });
    });
}

async function page(event, kept) {
    const controller = new AbortController();
    try {
        const reply = await withTimeout((async () => {
            const answer = await fetch(event.request.url, {cache: 'no-cache',
                                                           signal: controller.signal});
            return {answer, body: await answer.arrayBuffer()};
        })(), NETWORK_WAIT_MS);
        const key = new URL(keyOf(event.request)).href;
        const address = Object.keys(FILES).find((a) => new URL(a, SCOPE).href === key);
        if (reply.answer.ok && await sha256(reply.body) === FILES[address])
            return revalidated(kept);
        if (!reply.answer.ok)
            return revalidated(kept);
        if (event.resultingClientId)
            otherRelease.add(event.resultingClientId);
        self.registration.update().catch(() => undefined);
        return new Response(reply.body, {status: reply.answer.status,
                                         statusText: reply.answer.statusText,
                                         headers: reply.answer.headers});
    } catch (error) {
        controller.abort();
        return revalidated(kept);
    }
}

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin
        || request.url.startsWith(DOWNLOADS))
        return;
    if (request.mode !== 'navigate' && otherRelease.has(event.clientId)) {
        event.respondWith(fetch(request, {cache: 'no-cache'}));
        return;
    }
    event.respondWith((async () => {
        const kept = await (await caches.open(CACHE)).match(keyOf(request));
        if (!kept)
            return fetch(request);
        if (request.mode === 'navigate')
            return page(event, kept);
        return revalidated(kept);
    })());
});
