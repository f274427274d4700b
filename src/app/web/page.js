// The page's side of the program (linked in front of the generated script): the command line from the
// page's address, the loading screen, the sound output, the page hidden or turned, the saved settings on
// IndexedDB and the notice when the browser will not keep them.

// Set by tools/web/finish_page.py in the copy of the page built for testing only.
var jpTestingBuild = false;

// Only these options can come from the address (?lang=es): none of them names a file. The value says
// whether the option takes one. The second list only works in the page built for testing: a player's
// address must not refill lives, pick the random seed or skip to a booth.
var jpAllowed = { 'lang': 1, 'country': 1, 'verbose': 0 };
var jpTestingOnly = { 'seed': 1, 'scene': 1, 'frames': 1, 'wall-clock-offset': 1, 'test-drive': 0 };
Module.arguments = Module.arguments || [];
(function () {
  var query = new URLSearchParams(window.location.search);
  query.forEach(function (value, key) {
    var takes = key in jpAllowed ? jpAllowed[key] : jpTestingBuild && key in jpTestingOnly ? jpTestingOnly[key] : -1;
    if (takes < 0) {
      if (!(key in jpTestingOnly)) console.info('jollyport: the address option "' + key + '" is not one the page takes');
      return;
    }
    Module.arguments.push('--' + key);
    if (takes) Module.arguments.push(value);
  });
})();

// The device's language among the game's (as the game picks its own), for the page's few words.
var jpWords = {
  en: { loading: 'Loading…', turn: 'Turn your phone upright to play', failed: 'Jollyport could not load. Check the connection and reload the page.',
        ended: 'Jollyport has closed. Tap to play again.', storage: 'This browser is not keeping your progress (its storage is full or switched off). You can go on playing.' },
  es: { loading: 'Cargando…', turn: 'Pon el teléfono en vertical para jugar', failed: 'Jollyport no ha podido cargarse. Revisa la conexión y vuelve a cargar la página.',
        ended: 'Jollyport se ha cerrado. Toca para volver a jugar.', storage: 'Este navegador no guarda tu progreso (su almacenamiento está lleno o desactivado). Puedes seguir jugando.' },
  fr: { loading: 'Chargement…', turn: 'Tiens ton téléphone à la verticale pour jouer', failed: 'Jollyport n’a pas pu se charger. Vérifie la connexion et recharge la page.',
        ended: 'Jollyport s’est fermé. Touche l’écran pour rejouer.', storage: 'Ce navigateur ne garde pas ta progression (son stockage est plein ou désactivé). Tu peux continuer à jouer.' },
  pt: { loading: 'Carregando…', turn: 'Coloque o telefone na vertical para jogar', failed: 'Não foi possível carregar o Jollyport. Verifique a conexão e recarregue a página.',
        ended: 'O Jollyport foi fechado. Toque para jogar de novo.', storage: 'Este navegador não está guardando seu progresso (o armazenamento está cheio ou desativado). Você pode continuar jogando.' },
  ru: { loading: 'Загрузка…', turn: 'Поверни телефон вертикально, чтобы играть', failed: 'Не удалось загрузить Jollyport. Проверь соединение и перезагрузи страницу.',
        ended: 'Jollyport закрыт. Коснись экрана, чтобы сыграть снова.', storage: 'Этот браузер не сохраняет твой прогресс (хранилище заполнено или отключено). Можно играть дальше.' },
  de: { loading: 'Wird geladen…', turn: 'Halte dein Handy hochkant, um zu spielen', failed: 'Jollyport konnte nicht laden. Prüfe die Verbindung und lade die Seite neu.',
        ended: 'Jollyport wurde beendet. Tippe, um wieder zu spielen.', storage: 'Dieser Browser speichert deinen Fortschritt nicht (sein Speicher ist voll oder ausgeschaltet). Du kannst weiterspielen.' },
  it: { loading: 'Caricamento…', turn: 'Tieni il telefono in verticale per giocare', failed: 'Impossibile caricare Jollyport. Controlla la connessione e ricarica la pagina.',
        ended: 'Jollyport si è chiuso. Tocca per giocare di nuovo.', storage: 'Questo browser non salva i tuoi progressi (lo spazio è pieno o disattivato). Puoi continuare a giocare.' },
  id: { loading: 'Memuat…', turn: 'Pegang ponselmu tegak untuk bermain', failed: 'Jollyport gagal dimuat. Periksa koneksi lalu muat ulang halaman.',
        ended: 'Jollyport sudah ditutup. Ketuk untuk main lagi.', storage: 'Browser ini tidak menyimpan progresmu (penyimpanannya penuh atau dimatikan). Kamu tetap bisa bermain.' },
};
var jpLanguage = (function () {
  var asked = new URLSearchParams(window.location.search).get('lang');
  var list = [asked].concat(navigator.languages || [navigator.language]);
  for (var i = 0; i < list.length; i++) {
    var code = String(list[i] || '').slice(0, 2).toLowerCase();
    if (code in jpWords) return code;
  }
  return 'en';
})();
document.documentElement.lang = jpLanguage;
(function () {
  var w = jpWords[jpLanguage];
  var set = function (id, text) { var e = document.getElementById(id); if (e) e.textContent = text; };
  set('loading-words', w.loading);
  set('turn-words', w.turn);
  set('ended', w.ended);
  set('storage-note', w.storage);
})();

// The loading screen's one bar over both downloads, the .wasm and the packed files, each weighed by its
// size (the sizes come from the build, in the page's data-* attributes).
var jpLoad = { wasm: 0, data: 0 };
function jpShowProgress() {
  var page = document.getElementById('loading');
  var bar = document.getElementById('loading-bar');
  if (!page || !bar) return;
  var W = Number(page.dataset.wasmBytes) || 1, D = Number(page.dataset.dataBytes) || 1;
  var share = (jpLoad.wasm * W + jpLoad.data * D) / (W + D);
  bar.style.width = (100 * Math.min(1, Math.max(0, share))).toFixed(1) + '%';
}
Module.setStatus = function () {
  var d = Module.dataFileDownloads;
  if (!d) return;
  for (var k in d) if (d[k].total) jpLoad.data = d[k].loaded / d[k].total;
  jpShowProgress();
};
// The .wasm still compiles while it downloads; its bytes are counted on the way.
Module.instantiateWasm = function (imports, done) {
  var total = Number((document.getElementById('loading') || { dataset: {} }).dataset.wasmBytes) || 0;
  fetch('jollyport.wasm', { credentials: 'same-origin' }).then(function (response) {
    if (!response.ok) throw new Error('jollyport.wasm: ' + response.status);
    // An older browser compiles only once the whole file is there.
    if (!response.body || !window.ReadableStream || !WebAssembly.instantiateStreaming) {
      return response.arrayBuffer().then(function (bytes) {
        jpLoad.wasm = 1;
        jpShowProgress();
        return WebAssembly.instantiate(bytes, imports);
      });
    }
    var seen = 0;
    var reader = response.body.getReader();
    var counted = new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (r) {
          if (r.done) {
            jpLoad.wasm = 1;
            jpShowProgress();
            controller.close();
            return;
          }
          seen += r.value.byteLength;
          if (total) jpLoad.wasm = Math.min(1, seen / total);
          jpShowProgress();
          controller.enqueue(r.value);
        });
      },
    });
    var wasm = new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
    return WebAssembly.instantiateStreaming(wasm, imports);
  }).then(function (r) {
    done(r.instance, r.module);
  }).catch(function (e) {
    jpFailed(e);
  });
  return {};
};
function jpFailed(e) {
  console.error('jollyport: the page could not load: ' + e);
  var words = document.getElementById('loading-words');
  if (words) words.textContent = jpWords[jpLanguage].failed;
}

// The program is running (called once its first scene is loaded): the loading screen goes and the
// program hears whether the page is hidden or turned already.
var jpRunning = false;
Module.jpStarted = function () {
  jpRunning = true;
  jpSound.pause(false);  // the program starts in the foreground; jpConcealed says if it is not
  var l = document.getElementById('loading');
  if (l) l.remove();
  jpConcealed();
};

// The sound output: blocks the program mixes each frame, queued back to back on one audio context
// (src/platform/sound/page_sound_device.cpp). A browser lets a context start only from a user activation,
// which a touch gives when it ends (touchend, pointerup), never when it starts: the context is made and
// resumed from those until it runs. `meter` listens to what reaches the speakers.
var jpSound = {
  ctx: null, meter: null, out: null, next: 0, paused: false,
  start: function () {
    if (!jpSound.ctx) {
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      try {
        jpSound.ctx = new AC({ sampleRate: 48000, latencyHint: 'interactive' });
      } catch (e) {
        jpSound.ctx = new AC();
      }
      jpSound.out = jpSound.ctx.createGain();
      jpSound.meter = jpSound.ctx.createAnalyser();
      jpSound.meter.fftSize = 2048;
      jpSound.out.connect(jpSound.ctx.destination);
      jpSound.out.connect(jpSound.meter);
    }
    if (!jpSound.paused && jpSound.ctx.state !== 'running') jpSound.ctx.resume().catch(function () {});
  },
  // Frames to mix now so that the queue reaches a little more than two frames ahead, or -1 while nothing
  // plays (the program then advances its sound unheard).
  wanted: function (frameSeconds, rate) {
    var c = jpSound.ctx;
    if (!c || c.state !== 'running' || jpSound.paused) return -1;
    var lead = Math.min(0.4, Math.max(0.06, 2 * frameSeconds + 0.03));
    var now = c.currentTime;
    if (jpSound.next < now + 0.01) jpSound.next = now + 0.01;  // the first block, or the queue ran dry
    return Math.max(0, Math.round((lead - (jpSound.next - now)) * rate));
  },
  queue: function (ptr, frames, rate) {
    var c = jpSound.ctx;
    if (!c || frames <= 0) return;
    var b = c.createBuffer(2, frames, rate);
    var left = b.getChannelData(0), right = b.getChannelData(1), at = ptr >> 2;
    for (var i = 0; i < frames; i++) {
      left[i] = HEAPF32[at + 2 * i];
      right[i] = HEAPF32[at + 2 * i + 1];
    }
    var s = c.createBufferSource();
    s.buffer = b;
    s.connect(jpSound.out);
    s.start(jpSound.next);
    jpSound.next += frames / rate;
  },
  pause: function (paused) {
    jpSound.paused = !!paused;
    var c = jpSound.ctx;
    if (!c) return;
    if (paused) c.suspend().catch(function () {});
    else c.resume().catch(function () {});
    jpSound.next = 0;
  },
};
Module.jpSound = jpSound;
['touchend', 'pointerup', 'mouseup', 'keydown', 'click'].forEach(function (type) {
  document.addEventListener(type, function (e) {
    if (e.isTrusted && !(jpSound.ctx && jpSound.ctx.state === 'running')) jpSound.start();
  }, { capture: true, passive: true });
});

// Hidden (another tab or app) or turned on its side (the portrait game cannot fit): the program pauses
// the booth and its sound at once, from this handler, since a hidden page runs no frames to do it in.
var jpTurned = window.matchMedia ? window.matchMedia('(orientation: landscape) and (pointer: coarse)') : null;
function jpConcealed() {
  var concealed = document.visibilityState === 'hidden' || !!(jpTurned && jpTurned.matches);
  if (concealed) jpSound.pause(true);
  // Once it runs, the program restarts the sound itself when it comes back (its sound device).
  if (jpRunning) Module._jp_page_concealed(concealed ? 1 : 0);
}
document.addEventListener('visibilitychange', function () {
  jpConcealed();
  if (document.visibilityState === 'hidden' && Module.jpPersist) Module.jpPersist();
});
if (jpTurned) {
  if (jpTurned.addEventListener) jpTurned.addEventListener('change', jpConcealed);
  else jpTurned.addListener(jpConcealed);
}
// Where the browser allows it (an installed page, full screen) the screen keeps to portrait itself.
if (screen.orientation && screen.orientation.lock) {
  var jpLock = function () { screen.orientation.lock('portrait').catch(function () {}); };
  if (window.matchMedia && window.matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches) jpLock();
  document.addEventListener('fullscreenchange', function () { if (document.fullscreenElement) jpLock(); });
}

// Installed and offline: the service worker keeps this version's files (sw.js, written by the build).
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.info('jollyport: no offline copy (' + e + ')');
    });
  });
}

// The saved settings: /save is an IndexedDB-backed folder, read before the program starts and written
// back after every commit (the program calls Module.jpPersist) and whenever the page is hidden.
var jpSave = { busy: false, again: false, told: false, syncs: 0 };

function jpStorageTrouble(err) {
  console.error('jollyport: the browser did not keep the saved settings: ' + err);
  if (jpSave.told) return;
  jpSave.told = true;
  var note = document.getElementById('storage-note');
  if (note) note.hidden = false;
}

Module.jpPersist = function () {
  if (jpSave.busy) {
    jpSave.again = true;
    return;
  }
  jpSave.busy = true;
  // After the frame that committed: one write for every commit of the frame, and the copies made after it.
  setTimeout(function () {
    FS.syncfs(false, function (err) {
      jpSave.busy = false;
      jpSave.syncs++;
      if (err) jpStorageTrouble(err);
      if (jpSave.again) {
        jpSave.again = false;
        Module.jpPersist();
      }
    });
  }, 0);
};

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('jp-save');
  FS.syncfs(true, function (err) {
    if (err) jpStorageTrouble(err);
    removeRunDependency('jp-save');
  });
  // Asked once: a browser that grants it will not clear the saves to make room.
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persisted().then(function (kept) {
      if (!kept) return navigator.storage.persist();
    }).catch(function () {});
  }
});

window.addEventListener('pagehide', function () {
  if (Module.jpPersist) Module.jpPersist();
});

// The program ended (the player left from the home menu, or a test's frames are done): the page says so
// and a tap starts again.
Module.jpEnded = function (code) {
  Module.jpExitCode = code;
  var note = document.getElementById('ended');
  if (!note) return;
  note.hidden = false;
  note.onclick = function () { window.location.reload(); };
};
