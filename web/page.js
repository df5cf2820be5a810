// The page around the game: checks for WebGL 2, shows a loading bar while the program and its
// content download, keeps the save folder on IndexedDB, plays the game's sound through an
// AudioWorklet started by the first tap, click or key (which also asks for fullscreen and a
// landscape lock on a phone), pauses sound while the page is away, gives the game a text field
// of the page's own for the phone keyboard, keeps the files for offline play (service worker)
// and passes the query string (?scene=NAME, ?scenario=e2e/sheep_level1) to the game.
(function () {
  'use strict';
  var params = new URLSearchParams(window.location.search);
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('loading-fill');
  var loadingText = document.getElementById('loading-text');

  // What the page knows about the run, for people and for the browser test.
  var stats = window.animalTransport = {
    started: false, frames: 0, frameTimes: [], firstFrameMs: null, scenario: null, syncs: 0, syncing: false, syncErrors: 0,
    scene: null, scenes: [], marks: {},
    // Where a UI node shows on the page (CSS pixels from the page's top left), or null: the
    // browser tests tap there as a player would.
    pointOf: function (path) {
      if (!window.Module || !Module.ccall || !Module.ccall('at_web_point_of', 'number', ['string'], [path])) return null;
      var r = canvas.getBoundingClientRect();
      return {
        x: r.left + Module._at_web_point_x() * r.width / canvas.width,
        y: r.top + Module._at_web_point_y() * r.height / canvas.height
      };
    },
    savedString: function (key) { return Module.ccall('at_web_saved_string', 'string', ['string'], [key]); },
    active: function (path) { return Module.ccall('at_web_active', 'number', ['string'], [path]); },
    savedInt: function (key) { return Module.ccall('at_web_saved_int', 'number', ['string'], [key]); },
    axis: function (name) { return Module.ccall('at_web_axis', 'number', ['string'], [name]); }
  };

  function showError(title, text) {
    loading.hidden = true;
    canvas.style.display = 'none';
    document.getElementById('error-title').textContent = title;
    document.getElementById('error-text').textContent = text;
    document.getElementById('error').hidden = false;
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }
  function noWebGL2() {
    showError('This browser cannot show the game',
      'Animal Transport draws with WebGL 2, which this browser or device does not offer ' +
      '(or has switched off). Try a current Chrome, Firefox, Edge or Safari, or turn on ' +
      'hardware acceleration in the browser settings.');
    console.error('animal-transport: no WebGL 2');
  }
  // A trial context costs a few tens of milliseconds, so it is made only until the game has
  // once drawn in this browser (noted in localStorage); should the game then fail to start,
  // the page checks again.
  var WEBGL2_NOTE = 'animal-transport-webgl2';
  var webgl2Known = false;
  try { webgl2Known = window.localStorage.getItem(WEBGL2_NOTE) === '1'; } catch (e) { /* no storage */ }
  if (!webgl2Known && !hasWebGL2()) {
    noWebGL2();
    return;
  }
  function noteWebGL2(ok) {
    try {
      if (ok) window.localStorage.setItem(WEBGL2_NOTE, '1');
      else window.localStorage.removeItem(WEBGL2_NOTE);
    } catch (e) { /* no storage */ }
  }

  // The game is landscape. A window at least 4:3 wide gets the whole of it; a narrower one (a
  // phone held upright) gets a 16:9 picture across its width and a hint to turn the phone.
  // The picture keeps out of the screen's cut-outs and rounded corners (the safe area), so no
  // button or HUD text sits under a notch.
  var rotateHint = document.getElementById('rotate-hint');
  var safeArea = document.getElementById('safe-area');
  function insets() {
    var cs = window.getComputedStyle(safeArea);
    return {
      left: parseFloat(cs.paddingLeft) || 0, right: parseFloat(cs.paddingRight) || 0,
      top: parseFloat(cs.paddingTop) || 0, bottom: parseFloat(cs.paddingBottom) || 0
    };
  }
  function fitCanvas() {
    var inset = insets();
    var w = Math.max(1, window.innerWidth - inset.left - inset.right);
    var h = Math.max(1, window.innerHeight - inset.top - inset.bottom);
    var narrow = w / h < 4 / 3;
    var ch = narrow ? Math.round(w * 9 / 16) : h;
    canvas.style.left = Math.round(inset.left) + 'px';
    canvas.style.width = w + 'px';
    canvas.style.height = ch + 'px';
    canvas.style.top = Math.round(inset.top + (h - ch) / 2) + 'px';
    rotateHint.hidden = !narrow;
  }
  fitCanvas();
  // Registered before the game's own listener, so SDL reads the new size.
  window.addEventListener('resize', fitCanvas);

  var args = [];
  if (params.get('scene')) args.push('--scene', params.get('scene'));
  if (params.get('scenario')) args.push('--scenario', params.get('scenario'));
  if (params.get('verbose')) args.push('--verbose', '1');
  // Phone-grade speed. The canvas has at most 2 device pixels per CSS pixel (?ratio=N sets
  // another cap): at ratio 3 every full-screen pass (clear, the UI, the browser's compositing)
  // costs 9 times a ratio-1 screen's, at 2 four times, and text and buttons stay sharp. The
  // world is drawn with at most about as many pixels as the page has CSS pixels and scaled up
  // (?pixels=N sets another budget, 0 none).
  var ratioCap = parseFloat(params.get('ratio')) || 2;
  var deviceRatio = window.devicePixelRatio || 1;
  if (deviceRatio > ratioCap) {
    // SDL sizes the canvas by this ratio.
    Object.defineProperty(window, 'devicePixelRatio', { get: function () { return ratioCap; }, configurable: true });
  }
  stats.deviceRatio = deviceRatio;
  var budget = params.get('pixels');
  if (budget === null) budget = String(Math.round(Math.max(window.innerWidth * window.innerHeight, 640 * 360) * 1.0));
  args.push('--pixel-budget', budget);

  // The save folder lives on IndexedDB: read before the game starts, written back after each
  // frame that changed it. One sync at a time; changes during a sync trigger one more.
  var syncAgain = false;
  function syncSaves() {
    if (stats.syncing) { syncAgain = true; return; }
    stats.syncing = true;
    FS.syncfs(false, function (err) {
      stats.syncing = false;
      if (err) { stats.syncErrors++; console.error('animal-transport: saving to IndexedDB failed: ' + err); }
      else stats.syncs++;
      if (syncAgain) { syncAgain = false; syncSaves(); }
    });
  }

  // Sound: the game queues mixed stereo frames (web/bridge.js); an AudioWorklet plays them.
  // Browsers let a page start sound only from a tap, click or key (the end of a touch, not its
  // start), so the audio context is made then. Until it runs, the queue drains at the speed a
  // speaker would play it and what is queued is dropped, so the game's sounds keep their time.
  var soundHint = document.getElementById('sound-hint');
  var audio = { ctx: null, node: null, rate: 44100, open: false, starting: false, posted: 0, played: 0,
                reportedAt: 0, clock0: 0 };
  stats.audio = audio;
  function audioRunning() { return !!(audio.node && audio.ctx.state === 'running'); }
  function resetQueueClock() {
    audio.posted = 0; audio.played = 0; audio.clock0 = performance.now(); audio.reportedAt = audio.clock0;
  }
  var webAudio = {
    open: function (rate) {
      if (typeof AudioContext === 'undefined' || typeof AudioWorkletNode === 'undefined') return 0;
      audio.rate = rate;
      audio.open = true;
      resetQueueClock();
      return 1;
    },
    queuedFrames: function () {
      var now = performance.now();
      var played = audioRunning()
        ? audio.played + Math.min(now - audio.reportedAt, 50) * audio.rate / 1000
        : (now - audio.clock0) * audio.rate / 1000;
      return Math.max(0, Math.round(audio.posted - Math.min(played, audio.posted)));
    },
    queue: function (samples, frames) {
      if (!audioRunning()) {
        // Nobody hears it: drained by the clock instead.
        var now = performance.now(), due = (now - audio.clock0) * audio.rate / 1000;
        if (due > audio.posted) { audio.posted = 0; audio.clock0 = now; }
        audio.posted += frames;
        return;
      }
      audio.posted += frames;
      audio.node.port.postMessage(samples, [samples.buffer]);
    },
    close: function () {
      audio.open = false;
      if (audio.ctx) audio.ctx.close().catch(function () {});
      audio.ctx = audio.node = null;
    }
  };
  function makeAudio() {
    if (audio.ctx || audio.starting || !audio.open) return;
    audio.starting = true;
    var ctx;
    try {
      ctx = new AudioContext({ sampleRate: audio.rate, latencyHint: 'interactive' });
    } catch (e) {
      ctx = new AudioContext({ latencyHint: 'interactive' });
    }
    audio.ctx = ctx;
    ctx.audioWorklet.addModule('audio-worklet.js').then(function () {
      var node = new AudioWorkletNode(ctx, 'game-output', { numberOfInputs: 0, outputChannelCount: [2] });
      node.port.onmessage = function (e) { audio.played = e.data; audio.reportedAt = performance.now(); };
      node.connect(ctx.destination);
      resetQueueClock();
      audio.node = node;
      audio.starting = false;
      if (document.hidden) ctx.suspend();
    }).catch(function (e) {
      audio.starting = false;
      console.error('animal-transport: no sound: ' + e);
    });
  }
  // Sound pauses while the page is away and goes on when it is back.
  function soundAway(away) {
    if (!audio.ctx) return;
    if (away) audio.ctx.suspend().catch(function () {});
    else if (!document.hidden) audio.ctx.resume().catch(function () {});
    if (audio.node) { audio.node.port.postMessage('clear'); resetQueueClock(); }
  }

  // The game's sound files come as Opus (a tenth of their WAV size), listed on the page's
  // script tag. The browser decodes them (an OfflineAudioContext needs no tap) while the
  // program downloads and compiles, and they are written as the WAV files the game reads: at
  // the game's mixing rate (AudioClip::kSampleRate) in 32-bit floats, which the game takes as
  // they are, with the channel count they were made with (from the Opus header).
  var soundNames = ((document.currentScript && document.currentScript.getAttribute('data-sounds')) || '')
    .split(' ').filter(function (n) { return n; });
  stats.sounds = {};
  function opusChannels(bytes) {
    // "OpusHead" in the first Ogg page, its channel count 9 bytes on.
    for (var i = 0; i + 10 <= Math.min(bytes.length, 128); ++i) {
      if (bytes[i] === 0x4f && bytes[i + 1] === 0x70 && bytes[i + 4] === 0x48 && bytes[i + 7] === 0x64) return bytes[i + 9] || 1;
    }
    return 1;
  }
  var MIX_RATE = 44100;
  function wavFile(buffer) {
    var channels = buffer.numberOfChannels, frames = buffer.length, rate = buffer.sampleRate;
    var size = frames * channels * 4;
    var bytes = new ArrayBuffer(44 + size), v = new DataView(bytes);
    function text(at, s) { for (var i = 0; i < s.length; ++i) v.setUint8(at + i, s.charCodeAt(i)); }
    text(0, 'RIFF'); v.setUint32(4, 36 + size, true); text(8, 'WAVE');
    // Format 3: IEEE floats.
    text(12, 'fmt '); v.setUint32(16, 16, true); v.setUint16(20, 3, true); v.setUint16(22, channels, true);
    v.setUint32(24, rate, true); v.setUint32(28, rate * channels * 4, true); v.setUint16(32, channels * 4, true);
    v.setUint16(34, 32, true); text(36, 'data'); v.setUint32(40, size, true);
    // WAV is little-endian, as is every browser's Float32Array in practice.
    var samples = new Float32Array(bytes, 44, frames * channels);
    if (channels === 1) {
      samples.set(buffer.getChannelData(0));
    } else {
      for (var c = 0; c < channels; ++c) {
        var data = buffer.getChannelData(c);
        for (var f = 0; f < frames; ++f) samples[f * channels + c] = data[f];
      }
    }
    return new Uint8Array(bytes);
  }
  function decodeSound(name) {
    return fetch('sounds/' + name + '.opus').then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then(function (data) {
      var channels = opusChannels(new Uint8Array(data));
      var OfflineContext = window.OfflineAudioContext || window.webkitOfflineAudioContext;
      var ctx = new OfflineContext(channels, 1, MIX_RATE);
      return new Promise(function (resolve, reject) {
        var p = ctx.decodeAudioData(data, resolve, reject);
        if (p && p.catch) p.catch(reject);
      });
    }).then(function (buffer) {
      stats.sounds[name] = { frames: buffer.length, rate: buffer.sampleRate };
      stats.marks.sounds = performance.now();
      return { name: name, wav: wavFile(buffer) };
    }).catch(function (e) {
      // The game makes do without it (a built-in stand-in or silence).
      console.info('animal-transport: sound ' + name + ' not decoded: ' + e);
      return null;
    });
  }
  var soundsReady = typeof (window.OfflineAudioContext || window.webkitOfflineAudioContext) === 'undefined'
    ? Promise.resolve([]) : Promise.all(soundNames.map(decodeSound));

  // A phone gets the whole screen, held sideways, where the browser allows it.
  var touchSeen = false;
  window.addEventListener('touchstart', function () { touchSeen = true; }, { capture: true, passive: true });
  function goFullscreen() {
    var standalone = window.matchMedia && window.matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
    if (!touchSeen || standalone || document.fullscreenElement || !document.documentElement.requestFullscreen) return;
    var lock = function () {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
    };
    try {
      var p = document.documentElement.requestFullscreen({ navigationUI: 'hide' });
      if (p && p.then) p.then(lock, function () {});
    } catch (e) { /* not here */ }
  }

  var firstTap = true;
  function onActivation() {
    makeAudio();
    if (audio.ctx && audio.ctx.state !== 'running' && !document.hidden) audio.ctx.resume().catch(function () {});
    soundHint.hidden = true;
    if (firstTap) { firstTap = false; goFullscreen(); }
    if (document.activeElement !== textField) canvas.focus();
  }
  ['touchend', 'pointerup', 'click', 'keydown'].forEach(function (type) {
    window.addEventListener(type, onActivation, { capture: true, passive: true });
  });

  // Text entry: a text field of the page's own, focused while the game wants text, so a
  // phone shows its keyboard. A real keyboard's keys reach the game as they always do; what a
  // phone's keyboard types arrives as input events and is typed into the game from here.
  var textField = document.getElementById('text-field');
  var realKey = false;
  textField.addEventListener('keydown', function (e) {
    if (e.key === 'Unidentified' || e.keyCode === 229) { e.stopPropagation(); realKey = false; } else realKey = true;
  });
  textField.addEventListener('input', function (e) {
    if (!realKey && window.Module && Module.ccall) {
      var text = null;
      if (e.inputType && e.inputType.indexOf('delete') === 0) text = '\b';
      else if (e.data) text = e.data;
      if (text !== null) Module.ccall('at_web_type_text', null, ['string'], [text]);
    }
    realKey = false;
    textField.value = ' ';
  });
  function textEntry(on) {
    if (on) {
      textField.value = ' ';
      textField.hidden = false;
      textField.focus({ preventScroll: true });
    } else {
      if (document.activeElement === textField) canvas.focus();
      textField.hidden = true;
    }
  }

  // The page goes away (another tab, another app, the screen off): the game pauses its level
  // (it sees the window hidden or unfocused), sound stops, and the saves go to IndexedDB now.
  document.addEventListener('visibilitychange', function () {
    soundAway(document.hidden);
    if (document.hidden && stats.started) syncSaves();
  });
  window.addEventListener('blur', function () { soundAway(true); });
  window.addEventListener('focus', function () { soundAway(false); });
  window.addEventListener('pagehide', function () { if (stats.started) syncSaves(); });

  // The files are kept for offline play by the service worker (shipped page only). It is
  // registered once the game shows its first frame: by then the page has every file in the
  // browser's cache, which the worker's install revalidates rather than downloads a second
  // time, and it takes nothing from the start.
  // The browser offers to install the page by itself (its own prompt or menu entry); the
  // page only notes that it did.
  window.addEventListener('beforeinstallprompt', function () { stats.installOffered = true; });
  window.addEventListener('appinstalled', function () { stats.installed = true; });
  var workerAsked = false;
  function keepForOffline() {
    if (workerAsked || !('serviceWorker' in navigator) || !document.querySelector('link[rel="manifest"]')) return;
    workerAsked = true;
    navigator.serviceWorker.register('service-worker.js').then(function () {
      stats.serviceWorker = true;
    }, function (e) { console.info('animal-transport: no offline copy: ' + e); });
  }

  // The loading bar: bytes of the program and the content package together.
  var parts = {};
  function progress(name, loaded, total) {
    parts[name] = { loaded: loaded, total: total };
    var l = 0, t = 0;
    Object.keys(parts).forEach(function (k) { l += parts[k].loaded; t += parts[k].total; });
    if (!parts.wasm || !parts.data || t <= 0) return;
    var pct = Math.min(100, Math.round(100 * l / t));
    fill.style.width = pct + '%';
    loadingText.textContent = 'Downloading… ' + pct + '%';
  }
  function download(url, name) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      var total = parseInt(response.headers.get('Content-Length') || '0', 10);
      if (!response.body || !total) return response.arrayBuffer();
      var reader = response.body.getReader(), chunks = [], loaded = 0;
      progress(name, 0, total);
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var bytes = new Uint8Array(loaded), at = 0;
            chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
            return bytes.buffer;
          }
          chunks.push(r.value);
          loaded += r.value.length;
          progress(name, Math.min(loaded, total), total);
          return pump();
        });
      }
      return pump();
    });
  }

  // The program compiles as it streams in, from the page's start: compiling needs none of
  // what the loader script brings, which downloads meanwhile and instantiates it when it runs.
  // The content package downloads from the start too (the loader asks for it when it runs).
  var preload = document.createElement('link');
  preload.rel = 'preload';
  preload.as = 'fetch';
  preload.crossOrigin = 'anonymous';
  preload.href = 'animal-transport.data';
  document.head.appendChild(preload);
  var early = null;
  if (WebAssembly.compileStreaming) {
    progress('wasm', 0, 1);
    early = WebAssembly.compileStreaming(fetch('animal-transport.wasm'));
    // Reported where the program is instantiated; this keeps an early failure from being unhandled.
    early.catch(function () {});
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) {
      if (/^error: /.test(text)) console.error(text);
      else if (/^warning: /.test(text)) console.warn(text);
      else console.log(text);
    },
    // The content package reports its download here as "(loaded/total)".
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) progress('data', parseFloat(m[1]), parseFloat(m[2]));
    },
    // The program is fetched here rather than by the loader. Compiled as it streams in, the
    // browser keeps the compiled code, and a later visit skips compiling; where streaming is
    // missing it is downloaded first (and the bar counts its bytes too).
    instantiateWasm: function (imports, receive) {
      if (early) {
        early.then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) {
            progress('wasm', 1, 1);
            stats.marks.compiled = performance.now();
            receive(instance, module);
          });
        }).catch(function (e) {
          showError('The game cannot start', 'animal-transport.wasm did not load: ' + e);
        });
        return {};
      }
      if (WebAssembly.instantiateStreaming) {
        progress('wasm', 0, 1);
        WebAssembly.instantiateStreaming(fetch('animal-transport.wasm'), imports).then(function (result) {
          progress('wasm', 1, 1);
          stats.marks.compiled = performance.now();
          receive(result.instance, result.module);
        }).catch(function (e) {
          showError('The game cannot start', 'animal-transport.wasm did not load: ' + e);
        });
        return {};
      }
      download('animal-transport.wasm', 'wasm').then(function (bytes) {
        loadingText.textContent = 'Starting…';
        return WebAssembly.instantiate(bytes, imports);
      }).then(function (result) {
        receive(result.instance, result.module);
      }).catch(function (e) {
        showError('The game cannot start', 'animal-transport.wasm did not load: ' + e);
      });
      return {};
    },
    // Where the start goes (ms since the page was opened), for the benchmark: the program
    // compiled, every download and the saves in, main called, then the frames.
    onRuntimeInitialized: function () { stats.marks.main = performance.now(); },
    monitorRunDependencies: function (left) {
      if (left === 0 && !stats.marks.ready) stats.marks.ready = performance.now();
      if (left === 0) { fill.style.width = '100%'; loadingText.textContent = 'Starting…'; }
    },
    // As soon as the loader script runs, while the program still compiles: the save folder's
    // IndexedDB database is opened (files can be written only once the program's memory is
    // there, below).
    preInit: [function () {
      if (IDBFS.getDB) IDBFS.getDB('/data', function () {});
    }],
    // Once the program is there: the saves are read from IndexedDB and the decoded sounds
    // written where the game reads them; main waits for both.
    preRun: [function () {
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      Module.addRunDependency('saves');
      FS.syncfs(true, function (err) {
        if (err) console.error('animal-transport: reading saves from IndexedDB failed: ' + err);
        Module.removeRunDependency('saves');
      });
      Module.addRunDependency('sounds');
      soundsReady.then(function (sounds) {
        FS.mkdirTree('/content/sounds');
        sounds.forEach(function (s) { if (s) FS.writeFile('/content/sounds/' + s.name + '.wav', s.wav); });
        Module.removeRunDependency('sounds');
      });
    }],
    syncSaves: syncSaves,
    webAudio: webAudio,
    textEntry: textEntry,
    // After every game frame: the first one takes the loading screen away.
    frameDone: function () {
      stats.frames++;
      if (stats.frames <= 3) stats.frameTimes.push(performance.now());
      if (stats.frames !== 1) return;
      stats.firstFrameMs = performance.now();
      loading.hidden = true;
      noteWebGL2(true);
      setTimeout(keepForOffline, 0);
      if (!audioRunning()) soundHint.hidden = false;
    },
    sceneShown: function (name) { stats.scene = name; stats.scenes.push(name); },
    // The browser's frame loop has taken over (after the scenario, if one ran).
    gameStarted: function () { stats.started = true; },
    scenarioDone: function (code) {
      stats.scenario = { done: true, code: code };
    },
    gameFailed: function (code) {
      noteWebGL2(false);
      if (webgl2Known && !hasWebGL2()) { noWebGL2(); return; }
      showError('The game stopped', 'It could not start (code ' + code + '); the browser console says why.');
    },
    onAbort: function (what) {
      showError('The game stopped', String(what));
    }
  };
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    showError('The graphics stopped', 'The browser lost the WebGL context; reload the page to go on.');
  });

  var script = document.createElement('script');
  script.src = 'animal-transport.js';
  script.onload = function () { stats.marks.script = performance.now(); };
  script.onerror = function () { showError('The game cannot start', 'animal-transport.js did not load.'); };
  document.body.appendChild(script);
})();
