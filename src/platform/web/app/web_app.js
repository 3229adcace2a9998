// The page as a phone app (window.LudoApp): the service worker that keeps the game offline and
// brings push messages, full screen and the portrait lock at the first tap, the "turn your
// phone" picture, the screen wake lock, the safe area, and the browser's back navigation kept
// for the game's back key. Loaded before the game's own script; the game (library_web_app.js)
// calls in here.
(function() {
  'use strict';
  var app = {
    tapped: false,
    closed: false,
    // Push message texts from the service worker, until the game takes them (onPush).
    pushQueue: [],
    onPush: null,
    // The game's back key, as the browser's back navigation gives it.
    onBack: null,
    backWanted: false,   // the game has a use for back now (not the menu's first screen)
    removing: false,     // the page's own history entries are being taken away by itself
    wakeWanted: false,
    wakeLock: null,
    wakeAsking: false,
    // Called when the first tap has come (push permission waits for it).
    afterFirstTap: []
  };
  window.LudoApp = app;

  var media = function(query) { return window.matchMedia && window.matchMedia(query).matches; };
  // A phone or tablet: a finger is the pointer. A desktop browser's window is left as it is.
  var touchScreen = function() { return media('(pointer: coarse)'); };
  var installed = function() {
    return media('(display-mode: fullscreen)') || media('(display-mode: standalone)');
  };

  // ---- the service worker: every file of one version, served without a network

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.addEventListener('message', function(e) {
      var d = e.data || {};
      if (typeof d.ludoPush === 'string') app.push(d.ludoPush);
    });
    // After the page's own downloads (it has loaded, and the launch frame's pictures and the
    // program they are followed by have come), so that a first visit's download is not shared
    // with the worker's filling of its cache; a new version found here waits for the next start.
    window.addEventListener('load', function() {
      var downloaded = (window.LudoLaunch && LudoLaunch.downloaded) || Promise.resolve();
      downloaded.then(function() {
        navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'}).catch(function(err) {
          console.warn('offline: the service worker was refused: ' + err.message);
        });
      });
    });
  }

  // The version of the files this page was served from ('' without a service worker).
  app.version = function() {
    var worker = navigator.serviceWorker && navigator.serviceWorker.controller;
    if (!worker) return Promise.resolve('');
    return new Promise(function(resolve) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function(e) { resolve(String(e.data)); };
      worker.postMessage({ludo: 'version'}, [channel.port2]);
    });
  };

  app.push = function(text) {
    if (app.onPush) app.onPush(text);
    else app.pushQueue.push(text);
  };
  app.listenForPush = function(handler) {
    app.onPush = handler;
    var waiting = app.pushQueue;
    app.pushQueue = [];
    waiting.forEach(handler);
  };

  // The device's registration token: the endpoint of the browser's push subscription, made with
  // the studio's push server key. done(endpoint) or done(null, why).
  app.pushToken = function(serverKey, done) {
    if (!('serviceWorker' in navigator) || !window.PushManager || !window.Notification) {
      return done(null, 'this browser has no push messaging');
    }
    var subscribe = function() {
      if (Notification.permission !== 'granted') {
        return done(null, 'notifications are not allowed (' + Notification.permission + ')');
      }
      navigator.serviceWorker.ready.then(function(reg) {
        return reg.pushManager.getSubscription().then(function(sub) {
          return sub || reg.pushManager.subscribe({
            userVisibleOnly: true, applicationServerKey: base64UrlBytes(serverKey)});
        });
      }).then(function(sub) { done(sub.endpoint); }, function(err) {
        done(null, 'the browser refused the subscription: ' + (err && err.message || err));
      });
    };
    // Asking for notifications wants a tap; a player who already answered is not asked again.
    if (Notification.permission === 'default') {
      app.afterFirstTap.push(function() {
        Notification.requestPermission().then(subscribe, subscribe);
      });
      if (app.tapped) runAfterFirstTap();
    } else {
      subscribe();
    }
  };

  // Topics live beside the subscription, for the studio's push server to read with it.
  app.pushTopic = function(topic) {
    try {
      var topics = JSON.parse(localStorage.getItem('ludo.pushTopics') || '[]');
      if (topics.indexOf(topic) < 0) topics.push(topic);
      localStorage.setItem('ludo.pushTopics', JSON.stringify(topics));
    } catch (err) {}
  };

  function base64UrlBytes(text) {
    var raw = atob(String(text).replace(/-/g, '+').replace(/_/g, '/'));
    var out = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; ++i) out[i] = raw.charCodeAt(i);
    return out;
  }

  // ---- the first tap: full screen and portrait, where the browser allows them

  function runAfterFirstTap() {
    var jobs = app.afterFirstTap;
    app.afterFirstTap = [];
    jobs.forEach(function(job) { job(); });
  }

  function firstTap() {
    if (app.tapped) return;
    app.tapped = true;
    if (touchScreen() && !installed()) {
      var root = document.documentElement;
      var full = document.fullscreenElement || !root.requestFullscreen ? Promise.resolve()
          : root.requestFullscreen({navigationUI: 'hide'});
      full.then(lockPortrait, function() {});
    } else if (touchScreen()) {
      lockPortrait();
    }
    runAfterFirstTap();
  }

  function lockPortrait() {
    if (!screen.orientation || !screen.orientation.lock) return;
    screen.orientation.lock('portrait').then(function() {}, function() {
      // Not here (a browser tab, a desktop): the picture asks for the phone to be turned.
    });
  }

  // A lifted finger or a key is a user's gesture; a landing one is not, for every browser.
  window.addEventListener('pointerup', firstTap, true);
  window.addEventListener('keydown', firstTap, true);

  // ---- the "turn your phone" picture over the game on a landscape phone screen

  var style = document.createElement('style');
  style.textContent =
    '#turnPhone { position: fixed; inset: 0; display: none; z-index: 10; background: #1d2740;' +
    ' align-items: center; justify-content: center; touch-action: none; }' +
    '#turnPhone img { max-width: 80%; max-height: 80%; }' +
    '#turnPhone.shown { display: flex; }' +
    '#safeAreaProbe { position: fixed; visibility: hidden; pointer-events: none;' +
    ' padding: env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom)' +
    ' env(safe-area-inset-left); }';
  document.head.appendChild(style);

  var turn = document.createElement('div');
  turn.id = 'turnPhone';
  turn.setAttribute('role', 'alert');
  var picture = document.createElement('img');
  picture.alt = 'Turn your phone upright';
  turn.appendChild(picture);
  var probe = document.createElement('div');
  probe.id = 'safeAreaProbe';

  function showTurnPicture() {
    // By media queries, which read the window's size without laying the page out first (as
    // reading innerWidth does, at the page's start).
    var shown = touchScreen() && media('(orientation: landscape)');
    // Fetched the first time it shows (the service worker keeps it for offline), rather than
    // beside the first frame's pictures on a phone held upright.
    if (shown && !picture.getAttribute('src')) picture.src = 'icons/turn-phone.png';
    turn.classList.toggle('shown', shown);
  }
  app.turnPictureShown = function() { return turn.classList.contains('shown'); };

  document.addEventListener('DOMContentLoaded', function() {
    document.body.appendChild(turn);
    document.body.appendChild(probe);
    showTurnPicture();
  });
  window.addEventListener('resize', showTurnPicture);
  if (screen.orientation) screen.orientation.addEventListener('change', showTurnPicture);

  // The screen's safe area (notch, rounded corners, gesture bar) in CSS pixels: top, right,
  // bottom, left.
  app.safeArea = function() {
    if (!probe.isConnected) return [0, 0, 0, 0];
    var s = getComputedStyle(probe);
    return [s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft].map(function(v) {
      return parseFloat(v) || 0;
    });
  };

  // ---- the screen wake lock while a match is on

  app.keepAwake = function(on) {
    app.wakeWanted = !!on;
    syncWake();
  };

  // Leaving the page in the middle of a match (the browser's back pressed twice in a row faster
  // than the page can put its entry back, a reload, a closed tab) loses the match: the browser
  // asks first.
  window.addEventListener('beforeunload', function(e) {
    if (!app.wakeWanted || app.closed) return;
    e.preventDefault();
    e.returnValue = '';
  });
  app.awake = function() { return !!app.wakeLock; };

  function syncWake() {
    if (!navigator.wakeLock) return;
    if (app.wakeWanted && !app.wakeLock && !app.wakeAsking && document.visibilityState === 'visible') {
      app.wakeAsking = true;
      navigator.wakeLock.request('screen').then(function(lock) {
        app.wakeAsking = false;
        app.wakeLock = lock;
        // The browser lets it go when the page is hidden; it is asked for again on return.
        lock.addEventListener('release', function() {
          if (app.wakeLock === lock) app.wakeLock = null;
        });
        syncWake();
      }, function(err) {
        app.wakeAsking = false;
        console.warn('wake lock: ' + (err && err.message || err));
      });
    } else if (!app.wakeWanted && app.wakeLock) {
      var lock = app.wakeLock;
      app.wakeLock = null;
      lock.release();
    }
  }
  document.addEventListener('visibilitychange', syncWake);

  // ---- the browser's back navigation as the game's back key
  //
  // While the game has a use for back, the page keeps a few history entries of its own on top
  // (each knows how deep it lies). Each back press takes one away and is one back key for the
  // game, and the entries are put back at once, so that presses in quick succession, which the
  // browser may run as one jump, still land on them and are counted one by one. When the game
  // has no use for back any more (the menu's first screen), the page takes them away itself, and
  // back leaves the game as an app's does. Browsers pass over entries that a page added before
  // the person ever touched it, so they are only added once there has been a tap; and only as
  // the game asks, a frame after the tap has been handled.

  var kGuardDepth = 1;
  app.guardDepth = 0;    // how many of the page's entries lie at and below the current one

  app.setBackWanted = function(want) {
    app.backWanted = !!want;
    syncGuard();
  };
  app.guarded = function() { return app.guardDepth > 0; };

  function activated() {
    return navigator.userActivation ? navigator.userActivation.hasBeenActive : app.tapped;
  }

  function fillGuard() {
    while (app.guardDepth < kGuardDepth) {
      app.guardDepth += 1;
      history.pushState({ludo: 'game', depth: app.guardDepth}, '');
    }
  }

  function syncGuard() {
    if (app.closed || app.removing) return;
    if (app.backWanted && app.guardDepth < kGuardDepth && activated()) {
      fillGuard();
    } else if (!app.backWanted && app.guardDepth > 0) {
      app.removing = true;
      history.go(-app.guardDepth);
    }
  }

  // The browser's back shortcut (Alt+Left, a keyboard's back key) comes to the page first: while
  // the game has a use for back it is the game's back key at once, and the browser does not
  // navigate. Presses come as fast as the keys go, with no history entry to run out of.
  window.addEventListener('keydown', function(e) {
    var backKey = e.key === 'BrowserBack' ||
        (e.key === 'ArrowLeft' && e.altKey && !e.ctrlKey && !e.metaKey && !e.shiftKey);
    if (!backKey || !app.backWanted || app.closed) return;
    e.preventDefault();
    if (!e.repeat && app.onBack) app.onBack();
  }, true);

  window.addEventListener('popstate', function(e) {
    if (app.closed) return;
    var depth = e.state && e.state.ludo === 'game' ? e.state.depth || 0 : 0;
    if (app.removing) {
      app.removing = false;
      app.guardDepth = depth;
    } else if (depth < app.guardDepth) {
      app.guardDepth = depth;
      if (app.onBack) app.onBack();
      fillGuard();
      return;
    } else {
      app.guardDepth = depth;  // forward onto them again
    }
    syncGuard();
  });

  // ---- quitting: the installed app's window closes; a tab goes back to the page before

  // A tab with a page before the game goes back to it. Only with nothing before it does the page
  // ask to close: a tab the game was opened into by a link may be closed by script, and asked
  // first it would close instead of going back (and the two raced).
  app.quit = function() {
    app.closed = true;
    app.keepAwake(false);
    var steps = app.guardDepth + 1;
    if (history.length > steps) history.go(-steps);
    else window.close();
  };
})();
