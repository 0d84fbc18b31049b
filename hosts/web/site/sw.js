// Keeps the site for use offline: every file of it is cached at install;
// a request goes to the network first (so a new build is taken at once) and
// to the cache when the network fails.
"use strict";

const CACHE = "veltrin-site";
const FILES = [
  "./",
  "index.html",
  "veltrin-page.js",
  "veltrin-session.js",
  "veltrin.js",
  "veltrin.wasm",
  "style.css",
  "icon.svg",
  "manifest.webmanifest",
];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(CACHE).then((cache) => cache.put(request, copy));
        }
        return response;
      })
      .catch(() =>
        caches.match(request, { ignoreSearch: true }).then((cached) => cached || Response.error())));
});
