// The page's side of the program (linked in front of the generated script): the command line from the
// page's address, the saved settings on IndexedDB, and the notice when the browser will not keep them.

// Only these options can come from the address (?seed=3&lang=es): none of them names a file.
var jpAllowed = { 'seed': 1, 'scene': 1, 'lang': 1, 'country': 1, 'frames': 1, 'wall-clock-offset': 1,
                  'verbose': 0, 'test-drive': 0 };
Module.arguments = Module.arguments || [];
(function () {
  var query = new URLSearchParams(window.location.search);
  query.forEach(function (value, key) {
    if (!(key in jpAllowed)) {
      console.warn('jollyport: the address option "' + key + '" is not one the page takes');
      return;
    }
    Module.arguments.push('--' + key);
    if (jpAllowed[key]) Module.arguments.push(value);
  });
})();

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
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
});

document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden' && Module.jpPersist) Module.jpPersist();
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
