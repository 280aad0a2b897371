// Loads the game: the program and its data with a progress bar, then barrage.js, which starts
// it. Registers the service worker that keeps the game for offline play, and on phones asks
// for full screen and landscape at the first tap.
'use strict';

(function () {
  const fill = document.getElementById('loading-fill');
  const status = document.getElementById('loading-status');
  const bar = document.getElementById('loading');
  const noteLine = document.getElementById('note');
  const files = {wasm: 'barrage.wasm', data: 'barrage.data'};
  const sizes = {}, received = {};
  // The page's interface exists from the start; the program adds dump, script and the rest.
  let resolveReady, resolveExited;
  window.barrage = {
    ready: new Promise(function (resolve) { resolveReady = resolve; }),
    exited: new Promise(function (resolve) { resolveExited = resolve; }),
  };

  function showProgress() {
    let got = 0, total = 0;
    for (const key in files) {
      got += received[key] || 0;
      total += sizes[key] || 0;
    }
    const percent = total ? Math.min(100, Math.floor(100 * got / total)) : 0;
    fill.style.width = percent + '%';
    bar.setAttribute('aria-valuenow', String(percent));
    status.textContent = 'Loading… ' + percent + '%';
  }

  // Fetches one file, counting its bytes as they come.
  async function download(key) {
    const response = await fetch(files[key]);
    if (!response.ok) throw new Error(files[key] + ': ' + response.status);
    sizes[key] = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !sizes[key]) {
      const whole = await response.arrayBuffer();
      sizes[key] = received[key] = whole.byteLength;
      showProgress();
      return whole;
    }
    const reader = response.body.getReader();
    const parts = [];
    received[key] = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      parts.push(value);
      received[key] += value.length;
      showProgress();
    }
    const out = new Uint8Array(received[key]);
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out.buffer;
  }

  function note(text) {
    noteLine.textContent = text;
    noteLine.hidden = false;
  }

  // Phones: full screen and landscape, which browsers grant only during a tap.
  let askedForLandscape = false;
  function askForLandscape() {
    if (askedForLandscape || !matchMedia('(pointer: coarse)').matches) return;
    askedForLandscape = true;
    const root = document.documentElement;
    if (!document.fullscreenElement && root.requestFullscreen) {
      root.requestFullscreen({navigationUI: 'hide'})
          .then(function () { return screen.orientation && screen.orientation.lock('landscape'); })
          .catch(function () {});
    }
  }

  async function start() {
    const [wasm, data] = await Promise.all([download('wasm'), download('data')]);
    status.textContent = 'Starting…';
    window.Module = {
      canvas: document.getElementById('canvas'),
      wasmBinary: wasm,
      getPreloadedPackage: function () { return data; },
      barragePage: {
        resolveReady: resolveReady,
        resolveExited: resolveExited,
        note: note,
        gesture: askForLandscape,
        firstFrame: function () {
          bar.remove();
          window.barrageLoadedAt = performance.now();
        },
      },
    };
    const script = document.createElement('script');
    script.src = 'barrage.js';
    document.body.appendChild(script);
  }

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('no offline play:', e); });
  }
  start().catch(function (e) {
    status.textContent = 'The game could not load: ' + e.message;
  });
})();
