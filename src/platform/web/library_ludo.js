// The page's side of the web backend: the canvas, touch and keys, history, Web Audio, local
// storage, and window.ludo for tests. The game (C++) calls the ludo_js_* functions below and the
// page calls back into the game's exported ludo_* functions.
mergeInto(LibraryManager.library, {
  $LudoPage: {
    // The game every call into the program is for (runWeb's, handed to ludo_js_start).
    game: 0,
    canvas: null,
    ctx: null,
    audio: null,      // the AudioContext, once made
    audioUnlocked: false,  // a touch or key has let it sound
    sounds: {},       // clip name -> AudioBuffer
    voices: {},       // source id -> playing node
    records: [],      // transcript lines, with ?transcript
    font: 'sans-serif',
    pixelRatio: 1,
    closed: false,
    direct: false,    // the canvas shows drawing as it is drawn
    timedFrames: 0,   // frames asked for from a timer

    // The canvas and its context, made once (app/launch_frame.js, which may have painted the
    // page's own first frame on them already).
    open: function() {
      if (LudoPage.ctx) return;
      var got = LudoLaunch.canvas();
      LudoPage.canvas = got.canvas;
      LudoPage.ctx = got.ctx;
      // Whether the browser made the canvas a low-latency one (ludo_js_request_frame).
      var made = got.ctx.getContextAttributes ? got.ctx.getContextAttributes() : null;
      LudoPage.direct = !!(made && made.desynchronized);
    },

    // The scene's size in CSS pixels follows the page's visible area, the canvas's backing
    // store that many device pixels (a store of the same size left as it is).
    resize: function() {
      var size = LudoLaunch.viewSize();
      LudoLaunch.fitCanvas(LudoPage.canvas, size);
      LudoPage.pixelRatio = size.dpr;
      _ludo_resize(LudoPage.game, size.w, size.h, size.dpr);
    },

    // Browsers keep sound silent until the person touches the page; the first touch or key
    // wakes it.
    unlockAudio: function() {
      if (LudoPage.audioUnlocked) return;
      // Once unlocked, the context sleeps and wakes with the sounds (LudoMedia), not the taps.
      LudoPage.audioUnlocked = true;
      var a = LudoMedia.context();
      if (!a) return;
      a.resume();
      // Safari also wants a sound started within the gesture itself.
      var src = a.createBufferSource();
      src.buffer = a.createBuffer(1, 1, 22050);
      src.connect(a.destination);
      src.start(0);
      LudoMedia.soundEnds();  // asleep again if no cue follows
    },

    listen: function() {
      var c = LudoPage.canvas;
      var toCanvas = function(e) {
        var r = c.getBoundingClientRect();
        return [e.clientX - r.left, e.clientY - r.top];
      };
      var onPointer = function(kind) {
        return function(e) {
          e.preventDefault();
          LudoPage.unlockAudio();
          if (kind === 0 && c.setPointerCapture) {
            try { c.setPointerCapture(e.pointerId); } catch (err) {}
          }
          var p = toCanvas(e);
          _ludo_pointer(LudoPage.game, kind, e.pointerId, p[0], p[1]);
        };
      };
      c.addEventListener('pointerdown', onPointer(0));
      c.addEventListener('pointerup', onPointer(1));
      c.addEventListener('pointercancel', onPointer(2));
      // No page scrolling, zooming or long-press menus over the game.
      var stop = function(e) { e.preventDefault(); };
      c.addEventListener('touchstart', stop, {passive: false});
      c.addEventListener('touchmove', stop, {passive: false});
      c.addEventListener('touchend', function(e) { e.preventDefault(); LudoPage.unlockAudio(); },
                         {passive: false});
      c.addEventListener('contextmenu', stop);
      window.addEventListener('keydown', function(e) {
        LudoPage.unlockAudio();
        if (e.key === 'Escape' && !e.repeat) {
          e.preventDefault();
          _ludo_back(LudoPage.game);
        }
      });
      // A contact whose lift never comes (the page was hidden or lost focus mid-touch) must
      // not hold back the next tap.
      window.addEventListener('blur', function() { _ludo_contacts_lost(LudoPage.game); });
      document.addEventListener('visibilitychange', function() { _ludo_contacts_lost(LudoPage.game); });
      window.addEventListener('resize', LudoPage.resize);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', LudoPage.resize);

      // The browser's back navigation is the back key too: app/web_app.js keeps the page's
      // history for it (library_web_app.js).
    },

    // The font, from the packed files; pictures and sounds are fetched as the scenes need them,
    // and the audio context is made after the first frame (LudoMedia).
    loadMedia: function() {
      var jobs = [];
      var list = function(dir, ext) {
        try {
          return FS.readdir(dir).filter(function(n) { return n.endsWith(ext); });
        } catch (err) {
          return [];
        }
      };
      var fail = function(file, why) {
        throw new Error(file + ': ' + why);
      };
      list('/assets/fonts', '.ttf').slice(0, 1).forEach(function(file) {
        var path = '/assets/fonts/' + file;
        var face = new FontFace('LudoText', FS.readFile(path));
        jobs.push(face.load().then(function(loaded) {
          document.fonts.add(loaded);
          LudoPage.font = 'LudoText, sans-serif';
        }, function() { fail(path, 'is not a font this browser can read'); }));
      });
      Promise.all(jobs).then(function() {
        // In a task of its own, not at the end of the one that read the font.
        setTimeout(function() { _ludo_media_ready(LudoPage.game); }, 0);
      }, function(err) {
        LudoPage.showMessage('The game cannot start: ' + err.message);
        console.error('media: ' + err.message);
      });
    },

    showMessage: function(text) {
      var box = document.getElementById('message');
      if (!box) {
        box = document.createElement('div');
        box.id = 'message';
        document.body.appendChild(box);
      }
      box.textContent = text;
      box.style.display = 'flex';
    },

    css: function(rgb) {
      return '#' + (0x1000000 + rgb).toString(16).slice(1);
    }
  },

  ludo_js_query__deps: ['$stringToNewUTF8'],
  ludo_js_query: function() {
    return stringToNewUTF8(window.location.search || '');
  },

  ludo_js_start__deps: ['$LudoPage', '$LudoMedia', '$FS'],
  ludo_js_start: function(game) {
    LudoPage.game = game;
    LudoPage.open();
    LudoPage.listen();
    LudoPage.resize();
    // What tests read: the game's own state record and clock, where an object is, what is drawn,
    // the pictures held decoded, and (with ?transcript) the records a headless run would write.
    window.ludo = {
      ready: false,
      state: function() { return JSON.parse(UTF8ToString(_ludo_state(LudoPage.game))); },
      find: function(name) {
        var n = stringToNewUTF8(name);
        var out = JSON.parse(UTF8ToString(_ludo_find(LudoPage.game, n)));
        _free(n);
        return out;
      },
      letterbox: function() { return JSON.parse(UTF8ToString(_ludo_letterbox(LudoPage.game))); },
      // What the canvas shows (with ?transcript): {t, items: [{sprite, text, x, y, w, h, alpha}]}.
      drawn: function() { return JSON.parse(UTF8ToString(_ludo_drawn(LudoPage.game))); },
      // The game's own clock, in seconds.
      time: function() { return _ludo_time(LudoPage.game); },
      records: function() {
        return LudoPage.records.map(function(line) { return JSON.parse(line); });
      },
      pictures: function() { return LudoMedia.held(); },
      audioState: function() { return LudoPage.audio ? LudoPage.audio.state : 'none'; },
      closed: function() { return LudoPage.closed; },
      // How many frames the game has asked for from a timer (the others are animation frames).
      timedFrames: function() { return LudoPage.timedFrames; }
    };
    LudoPage.loadMedia();
  },

  ludo_js_fail__deps: ['$LudoPage'],
  ludo_js_fail: function(message) {
    var text = UTF8ToString(message);
    console.error(text);
    LudoPage.showMessage(text);
  },

  ludo_js_quit__deps: ['$LudoPage'],
  ludo_js_quit: function() {
    LudoPage.closed = true;
    // The installed app's window closes; a tab goes back to the page before the game. Opened
    // with nothing before it, the page says the game is closed instead.
    if (window.LudoApp) LudoApp.quit();
    LudoPage.showMessage('The game is closed. Reload the page to play again.');
  },

  ludo_js_open_url: function(url) {
    var text = UTF8ToString(url);
    // Only web addresses leave the game; anything else (javascript:, data:) is refused.
    if (!/^https?:\/\//i.test(text)) {
      console.error('open: refused ' + text);
      return;
    }
    window.open(text, '_blank', 'noopener');
  },

  // The game's next frame, in about `delayMs`. A low-latency canvas shows what is drawn on it
  // as it is drawn: its frames come from a timer at the time the game has something to do, and
  // the page's own rendering of a frame (its run through style, layout, paint and compositing,
  // most of what a frame costs a slow phone) is not run for them. Elsewhere, and while the page
  // is hidden (where animation frames stop, as the game should), the next animation frame.
  ludo_js_request_frame__deps: ['$LudoPage'],
  ludo_js_request_frame: function(delayMs) {
    if (LudoPage.direct && !document.hidden) {
      LudoPage.timedFrames++;
      setTimeout(function() { _ludo_frame(LudoPage.game, performance.now()); }, delayMs);
    } else {
      requestAnimationFrame(function(ms) { _ludo_frame(LudoPage.game, ms); });
    }
  },

  ludo_js_records__deps: ['$LudoPage'],
  ludo_js_records: function(lines) {
    UTF8ToString(lines).split('\n').forEach(function(line) {
      if (line) LudoPage.records.push(line);
    });
  },

  ludo_js_sprite__deps: ['$LudoMedia'],
  ludo_js_sprite: function(key) {
    return LudoMedia.idOf(UTF8ToString(key));
  },

  ludo_js_text__deps: ['$LudoPage'],
  ludo_js_text: function(text, x, y, w, h, size, rgb, align, alpha, scale, offsetX, offsetY) {
    var g = LudoPage.ctx;
    g.setTransform(scale, 0, 0, scale, offsetX, offsetY);
    g.globalAlpha = alpha;
    g.fillStyle = LudoPage.css(rgb);
    g.font = size + 'px ' + LudoPage.font;
    g.textBaseline = 'middle';
    g.textAlign = align === 0 ? 'left' : align === 2 ? 'right' : 'center';
    var at = align === 0 ? x : align === 2 ? x + w : x + w / 2;
    g.fillText(UTF8ToString(text), at, y + h / 2);
    g.setTransform(1, 0, 0, 1, 0, 0);
  },

  ludo_js_audio_available__deps: ['$LudoMedia'],
  ludo_js_audio_available: function() {
    return LudoMedia.audioAvailable() ? 1 : 0;
  },

  ludo_js_play__deps: ['$LudoPage', '$LudoMedia'],
  ludo_js_play: function(source, clip, volume, loop) {
    var a = LudoMedia.context();
    var buffer = LudoPage.sounds[UTF8ToString(clip)];
    if (!a || !buffer) return;
    var old = LudoPage.voices[source];
    if (old) {
      try { old.stop(); } catch (err) {}
    }
    var node = a.createBufferSource();
    node.buffer = buffer;
    node.loop = !!loop;
    var gain = a.createGain();
    gain.gain.value = Math.max(0, Math.min(1, volume));
    node.connect(gain);
    gain.connect(a.destination);
    node.onended = function() {
      if (LudoPage.voices[source] === node) delete LudoPage.voices[source];
      LudoMedia.soundEnds();
    };
    LudoPage.voices[source] = node;
    LudoMedia.soundStarts();
    node.start(0);
  },

  ludo_js_stop__deps: ['$LudoPage', '$LudoMedia'],
  ludo_js_stop: function(source) {
    var old = LudoPage.voices[source];
    if (!old) return;
    delete LudoPage.voices[source];
    try { old.stop(); } catch (err) {}
    LudoMedia.soundEnds();
  },

  ludo_js_storage_get__deps: ['$stringToNewUTF8'],
  ludo_js_storage_get: function(key) {
    try {
      var value = window.localStorage.getItem(UTF8ToString(key));
      return value === null ? 0 : stringToNewUTF8(value);
    } catch (err) {
      return 0;
    }
  },

  ludo_js_storage_set__deps: ['$stringToNewUTF8'],
  ludo_js_storage_set: function(key, value) {
    try {
      window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
      return 0;
    } catch (err) {
      return stringToNewUTF8(String(err && err.name ? err.name + ': ' + err.message : err));
    }
  },

  ludo_js_storage_remove: function(key) {
    try {
      window.localStorage.removeItem(UTF8ToString(key));
    } catch (err) {}
  }
});
