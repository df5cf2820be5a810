// The page around the game: checks for WebGL 2, shows a loading bar while the program and its
// content download, keeps the save folder on IndexedDB, starts sound on the first touch, click
// or key, and passes the query string (?scene=NAME, ?scenario=e2e/sheep_level1) to the game.
(function () {
  'use strict';
  var params = new URLSearchParams(window.location.search);
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('loading-fill');
  var loadingText = document.getElementById('loading-text');

  // What the page knows about the run, for people and for the browser test.
  var stats = window.animalTransport = {
    started: false, frames: 0, frameTimes: [], firstFrameMs: null, scenario: null, syncs: 0, syncing: false, syncErrors: 0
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
  if (!hasWebGL2()) {
    showError('This browser cannot show the game',
      'Animal Transport draws with WebGL 2, which this browser or device does not offer ' +
      '(or has switched off). Try a current Chrome, Firefox, Edge or Safari, or turn on ' +
      'hardware acceleration in the browser settings.');
    console.error('animal-transport: no WebGL 2');
    return;
  }

  // The game is landscape. A window at least 4:3 wide gets the whole of it; a narrower one (a
  // phone held upright) gets a 16:9 picture across its width and a hint to turn the phone.
  var rotateHint = document.getElementById('rotate-hint');
  function fitCanvas() {
    var w = window.innerWidth, h = window.innerHeight;
    var narrow = w / h < 4 / 3;
    var ch = narrow ? Math.round(w * 9 / 16) : h;
    canvas.style.width = w + 'px';
    canvas.style.height = ch + 'px';
    canvas.style.top = Math.round((h - ch) / 2) + 'px';
    rotateHint.hidden = !narrow;
  }
  fitCanvas();
  // Registered before the game's own listener, so SDL reads the new size.
  window.addEventListener('resize', fitCanvas);

  var args = [];
  if (params.get('scene')) args.push('--scene', params.get('scene'));
  if (params.get('scenario')) args.push('--scenario', params.get('scenario'));
  if (params.get('verbose')) args.push('--verbose', '1');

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

  // Browsers start sound only after the player touches the page.
  var soundHint = document.getElementById('sound-hint');
  function audioContext() {
    return window.Module && Module.SDL2 && Module.SDL2.audioContext;
  }
  function startSound() {
    var ctx = audioContext();
    if (ctx && ctx.state !== 'running') ctx.resume();
    soundHint.hidden = true;
    canvas.focus();
  }
  ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) {
    window.addEventListener(type, startSound, { capture: true, passive: true });
  });
  // SDL's audio driver hands its context to this helper, which newer emscripten releases
  // provide and Debian's does not: resume the context on the first touch, click or key.
  window.autoResumeAudioContext = function (ctx) {
    ['keydown', 'mousedown', 'touchstart', 'pointerdown'].forEach(function (type) {
      window.addEventListener(type, function () {
        if (ctx.state !== 'running') ctx.resume();
      }, { once: true, capture: true, passive: true });
    });
  };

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
    // The program is fetched here rather than by the loader, so the bar counts its bytes too.
    instantiateWasm: function (imports, receive) {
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
    monitorRunDependencies: function (left) {
      if (left === 0) { fill.style.width = '100%'; loadingText.textContent = 'Starting…'; }
    },
    preRun: [function () {
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      Module.addRunDependency('saves');
      FS.syncfs(true, function (err) {
        if (err) console.error('animal-transport: reading saves from IndexedDB failed: ' + err);
        Module.removeRunDependency('saves');
      });
    }],
    syncSaves: syncSaves,
    // After every game frame: the first one takes the loading screen away.
    frameDone: function () {
      stats.frames++;
      if (stats.frames <= 3) stats.frameTimes.push(performance.now());
      if (stats.frames !== 1) return;
      stats.firstFrameMs = performance.now();
      loading.hidden = true;
      var ctx = audioContext();
      if (ctx && ctx.state !== 'running') soundHint.hidden = false;
    },
    // The browser's frame loop has taken over (after the scenario, if one ran).
    gameStarted: function () { stats.started = true; },
    scenarioDone: function (code) {
      stats.scenario = { done: true, code: code };
    },
    gameFailed: function (code) {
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
  script.onerror = function () { showError('The game cannot start', 'animal-transport.js did not load.'); };
  document.body.appendChild(script);
})();
