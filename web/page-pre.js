// The page's side of the game, run inside barrage.js before the program starts (emcc --pre-js).
//
// - The address's query parameters are the command line: ?scene=Store&lang=German&seed=3
//   becomes --scene Store --lang German --seed 3; a flag is written =1 (?headless=1); dump=1
//   writes the dump at the end to the page's file dump.json.
// - Saves: the folder /saves lives in IndexedDB. The page takes the Web Lock "barrage-saves"
//   before the game starts; a tab that cannot get it plays without saving and says so. The
//   engine asks for a copy to IndexedDB after every frame that stored something
//   (barrageSyncSaves); the page asks the browser to keep its storage (storage.persist()).
// - Sound: Web Audio pulls the mixer; the context starts at the first tap, click or key (the
//   browser allows no sound before) and is suspended while the page is hidden.
// - window.barrage: ready (a promise: the first drawn frame), exited (a promise of the exit
//   status), dump() (the state dump as an object), script(text) (script lines, their times
//   relative to now), saving (this tab keeps the progress), audio (the sound's state),
//   readFile(path) (a file of the page's, such as a screenshot, as bytes).
'use strict';

(function () {
  const saveFolder = '/saves';
  const flags = new Set(['headless', 'help', 'bot']);
  const page = Module['barragePage'] || {};

  // --- the command line from the address ---
  const args = [];
  const query = new URLSearchParams(typeof location === 'object' ? location.search : '');
  let dataDirGiven = false;
  for (const [key, value] of query) {
    if (key === 'data-dir') dataDirGiven = true;
    if (flags.has(key)) {
      if (value !== '0') args.push('--' + key);
    } else if (key === 'dump' && value === '1') {
      args.push('--dump', 'dump.json');
    } else if (key === 'screenshot-at') {
      const [time, file] = value.split(',');
      args.push('--screenshot-at', time, file || 'screenshot.png');
    } else {
      args.push('--' + key, value);
    }
  }
  if (!dataDirGiven) args.push('--data-dir', saveFolder);
  Module['arguments'] = args;

  // --- what the page shows: the note line under the game ---
  function note(text) {
    if (page.note) page.note(text);
    else console.log(text);
  }

  // --- saves: IndexedDB, the Web Lock, persistence ---
  let syncing = false, syncAgain = false;
  Module['barrageSyncSaves'] = function () {
    if (!Module['barrageSaveLock']) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.error('barrage: saving to IndexedDB failed:', error);
      else Module['barrageSaveCount'] = (Module['barrageSaveCount'] || 0) + 1;
      if (syncAgain) {
        syncAgain = false;
        Module['barrageSyncSaves']();
      }
    });
  };

  function takeSaveLock(done) {
    if (!navigator.locks) {
      // Pages on a plain address of the network have no Web Locks: saved, but unguarded.
      Module['barrageSaveLock'] = true;
      note('This address is not secure: progress is saved, but keep the game open in one tab only.');
      return done();
    }
    navigator.locks.request('barrage-saves', {ifAvailable: true}, function (lock) {
      Module['barrageSaveLock'] = !!lock;
      if (!lock) note('Barrage is open in another tab: this tab plays without saving progress.');
      done();
      // Held until the tab closes.
      return lock ? new Promise(function () {}) : undefined;
    });
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir(saveFolder);
    FS.mount(IDBFS, {}, saveFolder);
    addRunDependency('barrage-saves');
    takeSaveLock(function () {
      FS.syncfs(true, function (error) {
        if (error) console.error('barrage: reading the saves from IndexedDB failed:', error);
        removeRunDependency('barrage-saves');
      });
    });
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (kept) { Module['barrageStoragePersisted'] = kept; },
                                       function () { Module['barrageStoragePersisted'] = false; });
    }
  });

  // --- sound ---
  const audio = {state: 'waiting for a tap', framesPulled: 0, peak: 0, context: null};
  let pullBuffer = 0, pullFrames = 0;

  function startAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      audio.state = 'no Web Audio';
      return;
    }
    const context = new Context({sampleRate: 44100});
    const node = context.createScriptProcessor(2048, 0, 2);
    node.onaudioprocess = function (e) {
      const frames = e.outputBuffer.length;
      if (frames > pullFrames) {
        if (pullBuffer) _free(pullBuffer);
        pullBuffer = _malloc(frames * 2 * 4);
        pullFrames = frames;
      }
      _barrage_audio_pull(pullBuffer, frames);
      const mixed = HEAPF32.subarray(pullBuffer >> 2, (pullBuffer >> 2) + frames * 2);
      const left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
      for (let i = 0; i < frames; ++i) {
        left[i] = mixed[2 * i];
        right[i] = mixed[2 * i + 1];
        audio.peak = Math.max(audio.peak, Math.abs(left[i]), Math.abs(right[i]));
      }
      audio.framesPulled += frames;
    };
    node.connect(context.destination);
    audio.context = context;
    context.onstatechange = function () { audio.state = context.state; };
    audio.state = context.state;
  }

  let hidden = false;
  Module['barrageUserGesture'] = function () {
    if (!audio.context) startAudio();
    if (audio.context && !hidden && audio.context.state !== 'running') audio.context.resume();
    if (page.gesture) page.gesture();
  };
  Module['barrageAudioFocus'] = function (focused) {
    hidden = !focused;
    if (!audio.context) return;
    if (focused) audio.context.resume();
    else audio.context.suspend();
  };

  // --- window.barrage (the loader made it with its two promises; a page without one gets them here) ---
  const api = window['barrage'] || {};
  let resolveReady = page.resolveReady, resolveExited = page.resolveExited;
  if (!api.ready) api.ready = new Promise(function (resolve) { resolveReady = resolve; });
  if (!api.exited) api.exited = new Promise(function (resolve) { resolveExited = resolve; });
  Object.defineProperty(api, 'saving', {get: function () { return Module['barrageSaveLock'] === true; }});
  Object.defineProperty(api, 'savesWritten', {get: function () { return Module['barrageSaveCount'] || 0; }});
  Object.defineProperty(api, 'storagePersisted', {get: function () { return Module['barrageStoragePersisted']; }});
  api.audio = audio;
  api.dump = function () {
    const text = _barrage_dump();
    if (!text) throw new Error('the game is not running yet');
    const json = UTF8ToString(text);
    _free(text);
    return JSON.parse(json);
  };
  api.script = function (lines) {
    const size = lengthBytesUTF8(lines) + 1;
    const text = _malloc(size);
    stringToUTF8(lines, text, size);
    const result = _barrage_script(text);
    _free(text);
    const error = UTF8ToString(result);
    _free(result);
    if (error) throw new Error(error);
  };
  api.readFile = function (path) { return FS.readFile(path); };
  window['barrage'] = api;
  Module['barrageFirstFrame'] = function () {
    if (page.firstFrame) page.firstFrame();
    resolveReady();
  };
  Module['barrageExited'] = function (status, error) {
    if (status !== 0) note('The game stopped: ' + error + ' (exit status ' + status + ')');
    resolveExited(status);
  };
})();
