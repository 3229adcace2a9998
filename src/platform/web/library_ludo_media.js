// The page's pictures and sounds, fetched beside the page as the scenes need them rather than
// packed into one download: the first scene shows as soon as its own pictures are here.
//
// Pictures are decoded straight to the size they are drawn at, in device pixels (one copy a
// size, a tinted copy made from it once a colour), so that a frame draws them one to one; the
// copies a scene no longer needs are let go when the next scene loads. Sounds are fetched and
// decoded once the first frame is up; the audio context sleeps through silence.
mergeInto(LibraryManager.library, {
  $LudoMedia__deps: ['$LudoPage'],
  $LudoMedia__postset: 'LudoMedia.fetchFirstScene();',
  $LudoMedia: {
    keys: [],         // id -> "sprites/board"
    ids: {},          // "sprites/board" -> id
    files: {},        // id -> Promise of the picture's bytes (a Blob)
    early: {},        // "sprites/board" -> Promise of {blob, bitmap at its own size}
    copies: {},       // "id:w:h" -> {bitmap, tinted: {rgb: canvas}, scene}
    waiting: 0,       // copies being fetched or decoded
    scene: 0,         // counts the scenes loaded: a copy carries the last that asked for it
    failed: false,
    soundsAsked: false,
    noAudio: false,   // this browser has no Web Audio
    offline: null,    // the offline context that decodes the sounds
    quietTimer: 0,
    // Seconds without a sound before the audio context is suspended: a phone's audio hardware
    // stays awake while a context runs, even silent.
    QUIET_SECONDS: 3,

    // Drawing from here on stays inside the rectangle, which is filled with `css` first.
    clipFilled: function(g, x, y, w, h, css) {
      g.beginPath();
      g.rect(x, y, w, h);
      g.clip();
      g.fillStyle = css;
      g.fillRect(x, y, w, h);
    },

    // A place of the page's canvas redrawn from here on: its drawing state kept (until
    // ludo_js_region_end), in device pixels, clipped to the place filled with `css`.
    regionStarted: function(x, y, w, h, css) {
      var g = LudoPage.ctx;
      g.save();
      g.setTransform(1, 0, 0, 1, 0, 0);
      g.globalAlpha = 1;
      LudoMedia.clipFilled(g, x, y, w, h, css);
      return g;
    },

    idOf: function(key) {
      var id = LudoMedia.ids[key];
      if (id !== undefined) return id;
      // The page's file system names every picture the game has (empty files: the bytes are
      // fetched over the network), so that scenes can be checked against them.
      if (!FS.analyzePath('/assets/' + key + '.png').exists) return -1;
      id = LudoMedia.keys.length;
      LudoMedia.keys.push(key);
      LudoMedia.ids[key] = id;
      return id;
    },

    // The first scene's pictures (listed by the build in LudoFirstPictures) are fetched and
    // decoded at their own size as soon as the page's script runs, while the program itself
    // still downloads and compiles.
    fetchFirstScene: function() {
      if (typeof LudoFirstPictures === 'undefined' || typeof createImageBitmap !== 'function') return;
      // Those the page's own first frame (app/launch_frame.js) fetched and decoded are taken
      // at once; the others are fetched one a task, beside the program's own start.
      var keys = LudoFirstPictures.filter(function(key) {
        var launched = window.LudoLaunch && LudoLaunch.early[key];
        if (launched) LudoMedia.early[key] = launched;
        return !launched;
      });
      keys.forEach(function(key) {
        LudoMedia.inTurn(function() {
          // Asked for meanwhile by the game itself, or too late: the scene has loaded and asked
          // for what it shows (and for the others' files).
          if (LudoMedia.scene > 0 || LudoMedia.files[LudoMedia.ids[key]]) return;
          LudoMedia.early[key] = LudoMedia.quiet(LudoMedia.fetchFile('assets/' + key + '.png', 'blob').then(function(blob) {
            return createImageBitmap(blob).then(function(bitmap) {
              return {blob: blob, bitmap: bitmap};
            }, function() { return {blob: blob, bitmap: null}; });
          }));
        });
      });
    },

    // Jobs run one a task, in the order given: a fetch costs a slow phone some milliseconds of
    // the page's thread, and a scene asks for a dozen at once, in the middle of its start.
    // A picture a frame waits for goes before the files fetched ahead (`soon`).
    queue: [],
    soonQueue: [],
    inTurn: function(job, soon) {
      var idle = !LudoMedia.queue.length && !LudoMedia.soonQueue.length;
      (soon ? LudoMedia.soonQueue : LudoMedia.queue).push(job);
      if (idle) setTimeout(LudoMedia.nextInTurn, 0);
    },
    nextInTurn: function() {
      var job = LudoMedia.soonQueue.shift() || LudoMedia.queue.shift();
      if (LudoMedia.queue.length || LudoMedia.soonQueue.length) setTimeout(LudoMedia.nextInTurn, 0);
      if (job) job();
    },

    // A fetch kept for later: its failure is told when the picture is drawn (and the fetch
    // is made again then), not as an error of the page's when nobody has asked for it yet.
    quiet: function(promise) {
      promise.catch(function() {});
      return promise;
    },

    fail: function(what) {
      if (LudoMedia.failed) return;
      LudoMedia.failed = true;
      LudoPage.showMessage('The game cannot start: ' + what);
      console.error('media: ' + what);
    },

    fetchFile: function(path, as) {
      return fetch(path).then(function(r) {
        if (!r.ok) {
          var missing = new Error(path + ' cannot be fetched (' + r.status + ')');
          missing.missing = true;
          throw missing;
        }
        return as === 'blob' ? r.blob() : r.arrayBuffer();
      });
    },

    // A fetch or a decoding that fails for a passing reason (a dropped connection, a decoder
    // short of memory on a busy phone) is tried again, a little later and from a fresh fetch,
    // before the page gives up; a file the server answers with an error is not.
    TRIES: 3,
    RETRY_MS: 300,
    again: function(attempt, tries) {
      return attempt().catch(function(err) {
        if (tries <= 1 || (err && err.missing)) throw err;
        return new Promise(function(resolve) {
          setTimeout(resolve, LudoMedia.RETRY_MS);
        }).then(function() { return LudoMedia.again(attempt, tries - 1); });
      });
    },

    pictureFile: function(id) {
      var early = LudoMedia.early[LudoMedia.keys[id]];
      if (early) return early.then(function(e) { return e.blob; });
      if (!LudoMedia.files[id]) {
        var path = 'assets/' + LudoMedia.keys[id] + '.png';
        LudoMedia.files[id] = LudoMedia.quiet(LudoMedia.fetchFile(path, 'blob'));
      }
      return LudoMedia.files[id];
    },

    // Resizing a picture as it is decoded takes a slow phone's processor a good part of a second
    // for a full-screen backdrop: a worker does it, beside the game's own thread.
    worker: null,
    jobs: {},         // job number -> {resolve, reject}
    jobCount: 0,
    resizer: function() {
      if (LudoMedia.worker !== null) return LudoMedia.worker;
      LudoMedia.worker = false;
      try {
        var code = 'onmessage = function(e) {' +
          '  var d = e.data;' +
          '  createImageBitmap(d.blob, {resizeWidth: d.w, resizeHeight: d.h, resizeQuality: "high"})' +
          '    .then(function(b) { postMessage({job: d.job, bitmap: b}, [b]); },' +
          '          function() { postMessage({job: d.job, bitmap: null}); });' +
          '};';
        var w = new Worker(URL.createObjectURL(new Blob([code], {type: 'text/javascript'})));
        w.onmessage = function(e) {
          var job = LudoMedia.jobs[e.data.job];
          delete LudoMedia.jobs[e.data.job];
          if (e.data.bitmap) job.resolve(e.data.bitmap);
          else job.reject(new Error('undecodable'));
        };
        LudoMedia.worker = w;
      } catch (err) {}
      return LudoMedia.worker;
    },

    // A picture decoded at w x h device pixels: as it is when that is its own size, else resized
    // by the worker. Browsers without these decode the whole picture and scale it once into a
    // canvas.
    decodeAt: function(blob, w, h) {
      if (typeof createImageBitmap === 'function') {
        var worker = LudoMedia.resizer();
        if (worker) {
          // A PNG's own size is in its header (bytes 16 to 24).
          return blob.slice(16, 24).arrayBuffer().then(function(head) {
            var size = new DataView(head);
            if (head.byteLength === 8 && size.getUint32(0) === w && size.getUint32(4) === h)
              return createImageBitmap(blob);
            return new Promise(function(resolve, reject) {
              var job = ++LudoMedia.jobCount;
              LudoMedia.jobs[job] = {resolve: resolve, reject: reject};
              worker.postMessage({job: job, blob: blob, w: w, h: h});
            });
          });
        }
        return createImageBitmap(blob, {resizeWidth: w, resizeHeight: h, resizeQuality: 'high'})
          .catch(function() {
            return createImageBitmap(blob).then(function(whole) {
              var c = LudoMedia.scaled(whole, w, h);
              whole.close();
              return c;
            });
          });
      }
      return new Promise(function(resolve, reject) {
        var img = new Image();
        var url = URL.createObjectURL(blob);
        img.onload = function() { URL.revokeObjectURL(url); resolve(LudoMedia.scaled(img, w, h)); };
        img.onerror = function() { URL.revokeObjectURL(url); reject(new Error('undecodable')); };
        img.src = url;
      });
    },

    scaled: function(img, w, h) {
      var c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      var g = c.getContext('2d');
      g.imageSmoothingQuality = 'high';
      g.drawImage(img, 0, 0, w, h);
      return c;
    },

    // The copy when it is decoded; else null, and it is on its way.
    copy: function(id, w, h) {
      var key = id + ':' + w + ':' + h;
      var c = LudoMedia.copies[key];
      if (c) {
        c.scene = LudoMedia.scene;
        return c.bitmap ? c : null;
      }
      c = LudoMedia.copies[key] = {bitmap: null, tinted: {}, scene: LudoMedia.scene};
      LudoMedia.waiting++;
      var path = 'assets/' + LudoMedia.keys[id] + '.png';
      var early = LudoMedia.early[LudoMedia.keys[id]];
      delete LudoMedia.early[LudoMedia.keys[id]];
      if (early) LudoMedia.files[id] = LudoMedia.quiet(early.then(function(e) { return e.blob; }));
      // Started one a task: a frame asks for all its pictures at once, and handing each to
      // its decoder costs a slow phone some milliseconds of the page's thread.
      var turn = new Promise(function(resolve) { LudoMedia.inTurn(resolve, true); });
      var decoded = turn.then(function() {
        return LudoMedia.again(function() {
          var got = early ? early.then(function(e) {
            // Decoded early at its own size: taken as it is when that is the size drawn.
            if (e.bitmap && e.bitmap.width === w && e.bitmap.height === h) return e.bitmap;
            if (e.bitmap) e.bitmap.close();
            return LudoMedia.decodeAt(e.blob, w, h);
          }) : LudoMedia.pictureFile(id).then(function(blob) {
            return LudoMedia.decodeAt(blob, w, h);
          });
          early = null;
          var file = LudoMedia.files[id];
          return got.catch(function(err) {
            if (LudoMedia.files[id] === file) delete LudoMedia.files[id];  // fetched afresh next
            throw err;
          });
        }, LudoMedia.TRIES);
      });
      decoded.catch(function(err) {
        if (err && err.missing) throw err;
        // fetch() fails with a TypeError when no answer came at all.
        throw new Error(err instanceof TypeError ? path + ' cannot be fetched (no answer)'
                        : path + ' is not a picture this browser can read');
      }).then(function(bitmap) {
        if (LudoMedia.copies[key] === c) c.bitmap = bitmap;
        else LudoMedia.free(bitmap);  // let go while it was decoding
        LudoMedia.done();
      }, function(err) {
        LudoMedia.fail(err.message);
      });
      return null;
    },

    // The pictures held decoded now, as "sprites/board 1080x1080" (for tests): a copy being
    // decoded counts, as do the first scene's pictures decoded early.
    held: function() {
      var out = Object.keys(LudoMedia.early).map(function(name) { return name + ' early'; });
      for (var key in LudoMedia.copies) {
        var part = key.split(':');
        out.push(LudoMedia.keys[part[0]] + ' ' + part[1] + 'x' + part[2]);
      }
      return out.sort();
    },

    // A held frame may be drawn now: the game asks again for what it needs.
    done: function() {
      LudoMedia.waiting--;
      _ludo_pictures_ready(LudoPage.game);
    },

    // A copy with a colour multiplied in, made once per copy and colour.
    tinted: function(c, rgb) {
      var made = c.tinted[rgb];
      if (made) return made;
      var img = c.bitmap;
      var off = document.createElement('canvas');
      off.width = img.width;
      off.height = img.height;
      var g = off.getContext('2d');
      g.drawImage(img, 0, 0);
      g.globalCompositeOperation = 'multiply';
      g.fillStyle = LudoPage.css(rgb);
      g.fillRect(0, 0, off.width, off.height);
      g.globalCompositeOperation = 'destination-in';
      g.drawImage(img, 0, 0);
      c.tinted[rgb] = off;
      return off;
    },

    // The copies no scene since `scene` asked for are let go, and the first scene's pictures
    // decoded early that it did not show: only their files are kept.
    release: function(scene) {
      for (var key in LudoMedia.copies) {
        var c = LudoMedia.copies[key];
        if (c.scene >= scene) continue;
        LudoMedia.free(c.bitmap);
        for (var rgb in c.tinted) LudoMedia.free(c.tinted[rgb]);
        delete LudoMedia.copies[key];
      }
      Object.keys(LudoMedia.early).forEach(function(name) {
        var early = LudoMedia.early[name];
        delete LudoMedia.early[name];
        LudoMedia.files[LudoMedia.idOf(name)] = LudoMedia.quiet(early.then(function(e) {
          LudoMedia.free(e.bitmap);
          return e.blob;
        }));
      });
    },

    // A decoded picture's pixels given back now rather than whenever the garbage collector
    // comes by: a canvas holds on to them until its size is set to nothing.
    free: function(picture) {
      if (!picture) return;
      if (picture.close) picture.close();
      else picture.width = picture.height = 0;
    },

    // The audio context, made at the first touch or key (LudoPage.unlockAudio), which browsers
    // wait for before they let a page sound anyway: making one takes a slow phone's main thread
    // a tenth of a second or more, which the page's start does not wait for. Null before that
    // and without Web Audio.
    context: function() {
      if (LudoPage.audio || LudoMedia.noAudio || !LudoPage.audioUnlocked) return LudoPage.audio;
      var Ctx = window.AudioContext || window.webkitAudioContext;
      try { LudoPage.audio = Ctx ? new Ctx() : null; } catch (err) { LudoPage.audio = null; }
      LudoMedia.noAudio = !LudoPage.audio;
      return LudoPage.audio;
    },

    // Whether this browser has Web Audio at all, without making a context.
    audioAvailable: function() {
      return !LudoMedia.noAudio && !!(window.AudioContext || window.webkitAudioContext);
    },

    // What decodes the sounds before any context is made: an offline context, which opens no
    // audio device and costs next to nothing to make (its buffers play in any context).
    decoder: function() {
      if (LudoPage.audio) return LudoPage.audio;
      if (LudoMedia.offline) return LudoMedia.offline;
      var Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
      try { LudoMedia.offline = Offline ? new Offline(1, 1, 44100) : null; } catch (err) {}
      return LudoMedia.offline || LudoMedia.context();
    },

    // Every sound, fetched and decoded once the first frame is shown, one a task: each fetch
    // costs a slow phone some milliseconds of the page's thread.
    loadSounds: function() {
      if (LudoMedia.soundsAsked || !LudoMedia.audioAvailable()) return;
      LudoMedia.soundsAsked = true;
      var names = [];
      try {
        names = FS.readdir('/assets/sounds').filter(function(n) { return n.endsWith('.ogg'); });
      } catch (err) {}
      names.forEach(function(file) {
        LudoMedia.inTurn(function() { LudoMedia.loadSound(file); });
      });
    },

    loadSound: function(file) {
      var path = 'assets/sounds/' + file;
      LudoMedia.again(function() {
        return LudoMedia.fetchFile(path, 'arrayBuffer').then(function(bytes) {
          var decoder = LudoMedia.decoder();
          if (!decoder) return null;
          return new Promise(function(resolve, reject) {
            decoder.decodeAudioData(bytes, resolve, reject);
          }).catch(function() { throw new Error(path + ' is not a sound this browser can play'); });
        });
      }, LudoMedia.TRIES).then(function(decoded) {
        if (decoded) LudoPage.sounds[file.slice(0, -4)] = decoded;
      }, function(err) { LudoMedia.fail(err.message); });
    },

    // A cue starts: the context wakes first if it was put to sleep.
    soundStarts: function() {
      clearTimeout(LudoMedia.quietTimer);
      LudoMedia.quietTimer = 0;
      var a = LudoPage.audio;
      if (a && a.state === 'suspended' && LudoPage.audioUnlocked) a.resume();
    },

    // A cue ended or was stopped: with none left playing, the context sleeps after a while.
    soundEnds: function() {
      if (Object.keys(LudoPage.voices).length > 0 || LudoMedia.quietTimer) return;
      LudoMedia.quietTimer = setTimeout(function() {
        LudoMedia.quietTimer = 0;
        var a = LudoPage.audio;
        if (a && a.state === 'running' && Object.keys(LudoPage.voices).length === 0) a.suspend();
      }, LudoMedia.QUIET_SECONDS * 1000);
    }
  },

  ludo_js_picture__deps: ['$LudoMedia'],
  ludo_js_picture: function(id, w, h) {
    return LudoMedia.copy(id, w, h) ? 1 : 0;
  },

  ludo_js_picture_file__deps: ['$LudoMedia'],
  ludo_js_picture_file: function(id) {
    // Fetched while the scene plays, one a task; a failure is told when it is drawn.
    LudoMedia.inTurn(function() { LudoMedia.pictureFile(id).catch(function() {}); });
  },

  ludo_js_scene_begin__deps: ['$LudoMedia'],
  ludo_js_scene_begin: function() {
    LudoMedia.scene++;
  },

  ludo_js_scene_end__deps: ['$LudoMedia'],
  ludo_js_scene_end: function() {
    LudoMedia.release(LudoMedia.scene);
  },

  // LudoBackdrop: app/launch_frame.js, which the page loads before the program.
  ludo_js_region_begin__deps: ['$LudoPage', '$LudoMedia'],
  ludo_js_region_begin: function(x, y, w, h) {
    var g = LudoMedia.regionStarted(x, y, w, h, '#000000');
    // Copies are drawn one to one: nothing to smooth.
    g.imageSmoothingEnabled = false;
  },

  ludo_js_region_past_edges__deps: ['$LudoMedia'],
  ludo_js_region_past_edges: function(x, y, w, h) {
    LudoMedia.regionStarted(x, y, w, h, '#101418');
  },

  ludo_js_past_edges__deps: ['$LudoPage', '$LudoMedia'],
  ludo_js_past_edges: function(id, alpha, rgb, over, sx, sy, sw, sh) {
    var c = LudoMedia.copies[id + ':' + sw + ':' + sh];
    if (!c || !c.bitmap) return;
    var g = LudoPage.ctx;
    g.globalAlpha = alpha;
    // A tinted copy's ground colour is kept apart from the picture's own.
    var plain = rgb === 0xffffff;
    LudoBackdrop.around(g, LudoMedia.keys[id] + (plain ? '' : ':' + rgb), plain ? c.bitmap : LudoMedia.tinted(c, rgb),
                        sx, sy, sw, sh, !!over);
    g.globalAlpha = 1;
  },

  ludo_js_region_scene__deps: ['$LudoPage', '$LudoMedia'],
  ludo_js_region_scene: function(sx, sy, sw, sh) {
    var g = LudoPage.ctx;
    // What the scene draws stays inside it.
    LudoMedia.clipFilled(g, sx, sy, sw, sh, '#000000');
    g.imageSmoothingEnabled = false;
  },

  ludo_js_region_end__deps: ['$LudoPage'],
  ludo_js_region_end: function() {
    LudoPage.ctx.restore();
  },

  ludo_js_image__deps: ['$LudoPage', '$LudoMedia'],
  ludo_js_image: function(id, x, y, w, h, alpha, rgb) {
    var c = LudoMedia.copies[id + ':' + w + ':' + h];
    if (!c || !c.bitmap) return;
    var g = LudoPage.ctx;
    g.globalAlpha = alpha;
    g.drawImage(rgb === 0xffffff ? c.bitmap : LudoMedia.tinted(c, rgb), x, y);
  },

  ludo_js_frame_end__deps: ['$LudoPage', '$LudoMedia'],
  ludo_js_frame_end: function() {
    // When the game's own first frame was drawn, on the page's clock (the page may have shown
    // its own before, app/launch_frame.js).
    if (window.ludo && !window.ludo.ready) window.ludo.readyAt = performance.now();
    if (window.ludo) window.ludo.ready = true;
    // In a task of its own: the browser shows a frame only once the animation callback that drew
    // it is done, and making the audio context and asking for the sounds takes a slow phone a
    // quarter of a second.
    if (!LudoMedia.soundsAsked) setTimeout(LudoMedia.loadSounds, 0);
  }
});
