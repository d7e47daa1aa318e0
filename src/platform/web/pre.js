// The page's side of the game: the preferences kept in the browser's IndexedDB, full screen and
// sound on the first tap, and the browser's history Back as the device's Back key.

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // The preferences folder (XDG_DATA_HOME/sunny-kitchen) lives in IndexedDB. It is read back
  // before the game starts, so the first scene already sees what an earlier visit stored.
  ENV.XDG_DATA_HOME = '/storage';
  FS.mkdir('/storage');
  FS.mount(IDBFS, {}, '/storage');
  addRunDependency('sk-storage');
  FS.syncfs(true, function (err) {
    if (err) console.error('error: cannot read the stored preferences: ' + err);
    removeRunDependency('sk-storage');
  });
});

// Every write of the preferences is handed to IndexedDB at once (the game calls this after each
// one). A write made while the last is still being stored is stored after it.
var skStore = { busy: false, again: false, stored: 0 };
Module.skStorePrefs = function () {
  if (skStore.busy) {
    skStore.again = true;
    return;
  }
  skStore.busy = true;
  FS.syncfs(false, function (err) {
    skStore.busy = false;
    if (err) console.error('error: cannot store the preferences: ' + err);
    else skStore.stored++;
    if (skStore.again) {
      skStore.again = false;
      Module.skStorePrefs();
    }
  });
};
// Whether every write so far is in IndexedDB (the page test waits for it before a reload).
Module.skPrefsStored = function () {
  return !skStore.busy && !skStore.again;
};

Module.skGameEnded = function (code) {
  console.log('the game ended (' + code + ')');
};

(function () {
  // Browsers start sound suspended until the page is touched; the first tap also asks for the
  // whole screen (once: a child who leaves it is not pulled back in).
  var askedFullscreen = false;
  var backReady = false;
  function unlock() {
    // Only a real tap or key lets the page do these (Escape, for one, does not count).
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
    if (!askedFullscreen) {
      askedFullscreen = true;
      var el = document.documentElement;
      if (!document.fullscreenElement && el.requestFullscreen)
        el.requestFullscreen({ navigationUI: 'hide' }).catch(function () {});
    }
    if (!backReady) {
      // A history entry of our own, made under the child's tap so the browser keeps it: the
      // browser's Back then stays in the page and reaches the game as its Back key.
      backReady = true;
      history.pushState({ sunnyKitchen: true }, '');
    }
  }
  ['touchend', 'pointerup', 'mouseup', 'keydown'].forEach(function (type) {
    window.addEventListener(type, unlock, true);
  });
  window.addEventListener('popstate', function () {
    if (!backReady) return;
    history.pushState({ sunnyKitchen: true }, '');
    if (Module._sk_web_back) Module._sk_web_back();
  });
})();
