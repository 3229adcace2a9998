// The game's first frame painted by the page itself, as soon as its two pictures are here and
// long before the program has downloaded, compiled and started: the studio's splash over the
// menu's backdrop, exactly as the game's own first frame shows it, so that the game's frame,
// when it comes, changes no pixel. On a slow phone the program's start takes seconds; the
// splash is all its first frame shows. Also what the page and the game share for it: the
// canvas, the screen's size, and the scene's backdrop drawn past its edges (LudoBackdrop).
//
// Painted only where it can be exact: on a screen whose scene is drawn at the pictures' own
// scale (the game then draws them one to one, see web_run.cpp), with both pictures decoded at
// that size; elsewhere the page waits for the game as before. The build names the pictures on
// this script's tag (data-cover, data-backdrop) when the game opens on the splash. Taps on it
// do nothing: the game is not running yet, and its splash, when it starts, runs its own time.
// The program (index.js and its files) is downloaded and run once the painting is done or will
// not come: both share the page's one thread and the connection, and the program's start would
// otherwise hold the painting back in long stretches to nearly the game's own first frame,
// which needs these two pictures anyway. This script runs first of the page's, in its head, so that the pictures'
// downloads start as soon as the page begins to arrive.
(function() {
  'use strict';
  var SCENE_W = 540, SCENE_H = 960;
  // The scale the pictures are painted at (tools/make_assets.py), and how near to it a screen
  // is drawn at exactly that scale (WebGame::resize).
  var PICTURE_SCALE = 2, SNAP = 1.03;
  // The longest the program waits for the painting.
  var HOLD_MS = 2000;

  var launch = {
    painted: false,
    pending: false,   // the painting may still come: the program waits
    early: {}         // "ads/splash" -> Promise of {blob, bitmap}, for the game to take over
  };
  window.LudoLaunch = launch;

  // The page's visible area in CSS pixels, and the device pixels to one of them.
  launch.viewSize = function() {
    var vv = window.visualViewport;
    return {w: Math.max(1, Math.round(vv ? vv.width : window.innerWidth)),
            h: Math.max(1, Math.round(vv ? vv.height : window.innerHeight)),
            dpr: window.devicePixelRatio || 1};
  };

  // The game's canvas and its context, made once. Drawn past the compositor (a low-latency
  // canvas): on a phone drawing in software this saves most of each frame's cost, the page's
  // copy and compositing of the whole canvas.
  var ctx = null;
  launch.canvas = function() {
    var c = document.getElementById('canvas');
    if (!ctx) ctx = c.getContext('2d', {alpha: false, desynchronized: true});
    return {canvas: c, ctx: ctx};
  };

  // The canvas fills the visible area; its backing store is that many device pixels, so that
  // pictures stay sharp at any pixel ratio. A backing store set anew is cleared, so one of the
  // same size is left as it is (the page's first frame stays up until the game draws over it).
  launch.fitCanvas = function(c, size) {
    c.style.width = size.w + 'px';
    c.style.height = size.h + 'px';
    var w = Math.round(size.w * size.dpr), h = Math.round(size.h * size.dpr);
    if (c.width !== w) c.width = w;
    if (c.height !== h) c.height = h;
  };

  // Where the game's drawer puts the scene, in device pixels, when it draws the scene at the
  // pictures' own scale; null on a screen that draws it at another. The same sums as the
  // game's (ScreenFit::fit, WebGame::resize, CanvasDrawer::pixelsOf), in the same single
  // precision.
  launch.sceneRect = function(w, h, dpr, inset) {
    var f = Math.fround;
    var roomX = f(f(f(w) - f(inset[1])) - f(inset[3]));
    var roomY = f(f(f(h) - f(inset[0])) - f(inset[2]));
    var scale = Math.min(f(Math.max(1, roomX) / SCENE_W), f(Math.max(1, roomY) / SCENE_H));
    var devicePixels = scale * dpr;
    if (!(devicePixels >= PICTURE_SCALE && devicePixels < PICTURE_SCALE * SNAP)) return null;
    scale = f(PICTURE_SCALE / dpr);
    var offsetX = f(f(inset[3]) + f(f(roomX - f(SCENE_W * scale)) / 2));
    var offsetY = f(f(inset[0]) + f(f(roomY - f(SCENE_H * scale)) / 2));
    var s = scale * dpr;
    return {x: Math.round(offsetX * dpr), y: Math.round(offsetY * dpr),
            w: Math.max(1, Math.round(SCENE_W * s)), h: Math.max(1, Math.round(SCENE_H * s))};
  };

  // The program's downloads start once the first frame is painted (or will not be): until then
  // its two pictures have the connection to themselves, as a slow phone network shares it
  // between whatever downloads at once, and the page's thread is not yet taken by the
  // program's arriving code. Its code is compiled as it downloads, on the browser's own
  // threads, and index.js takes it (Module.instantiateWasm in index.html), as it takes the
  // packed files fetched beside it (Module.getPreloadedPackage). A host that does not serve the
  // code as application/wasm gets it compiled once it is all here. The files are fetched by
  // script rather than named as the page's preloads: a fetch that takes over a preloaded file
  // at times never ends in this Chromium, and the game would wait for it for good.
  var packed = null;          // the packed files, once here
  var packedHere = null;      // Promise, settled when they are here or will not come
  var scriptHere = null;      // Promise, settled when index.js has come or will not
  var downloaded;
  // Settled once the program's three files have come or will not: the page's own downloads
  // are over (the service worker's first filling of its cache waits for it, web_app.js).
  launch.downloaded = new Promise(function(resolve) { downloaded = resolve; });
  launch.download = function() {
    if (launch.program) return;
    var hint = document.createElement('link');
    hint.rel = 'preload';
    hint.as = 'script';
    hint.href = 'index.js';
    scriptHere = new Promise(function(resolve) { hint.onload = hint.onerror = resolve; });
    document.head.appendChild(hint);
    packedHere = fetch('index.data', {credentials: 'same-origin'}).then(function(r) {
      if (!r.ok) throw new Error('index.data cannot be fetched (' + r.status + ')');
      return r.arrayBuffer();
    }).then(function(bytes) { packed = bytes; }, function(err) {
      // index.js fetches it again itself, and says so if it fails there too.
      console.warn('program: ' + err);
    });
    var file = function() { return fetch('index.wasm', {credentials: 'same-origin'}); };
    var whole = function() {
      return file().then(function(r) {
        if (!r.ok) throw new Error('index.wasm cannot be fetched (' + r.status + ')');
        return r.arrayBuffer();
      }).then(function(bytes) { return WebAssembly.compile(bytes); });
    };
    if (typeof WebAssembly !== 'object') launch.program = Promise.reject(new Error('this browser cannot run WebAssembly'));
    else if (typeof WebAssembly.compileStreaming !== 'function') launch.program = whole();
    else {
      launch.program = WebAssembly.compileStreaming(file()).catch(function(err) {
        console.warn('program: compiled after its download (' + err + ')');
        return whole();
      });
    }
    launch.program.catch(function() {});  // index.js reports it
    var settled = function(p) { return p.then(function() {}, function() {}); };
    Promise.all([settled(launch.program), packedHere, scriptHere]).then(function() { downloaded(); });
  };
  // The packed files for index.js, taken once.
  launch.packedFiles = function() {
    var bytes = packed;
    packed = null;
    return bytes;
  };

  var laidOut = new Promise(function(resolve) {
    if (document.readyState !== 'loading') resolve();
    else document.addEventListener('DOMContentLoaded', resolve);
  });

  // The painting is done or will not come: the program runs, once the page is read (index.js
  // needs its Module, defined in the page's body) and its packed files are here.
  var ran = false;
  function done() {
    launch.pending = false;
    launch.download();
    if (ran) return;
    ran = true;
    Promise.all([laidOut, packedHere]).then(function() {
      var program = document.createElement('script');
      program.src = 'index.js';
      document.head.appendChild(program);
    });
  }

  // `backdropKey`: the backdrop's picture name, which its ground colour is kept under.
  function paint(cover, backdrop, backdropKey) {
    // Pictures slower than the wait: the program ran meanwhile and may have drawn already.
    if (!cover || !backdrop || (window.ludo && window.ludo.ready)) return;
    var size = launch.viewSize();
    var inset = window.LudoApp ? LudoApp.safeArea() : [0, 0, 0, 0];
    var r = launch.sceneRect(size.w, size.h, size.dpr, inset);
    if (!r || cover.width !== r.w || cover.height !== r.h || backdrop.width !== r.w || backdrop.height !== r.h)
      return;
    var got = launch.canvas(), c = got.canvas, g = got.ctx;
    launch.fitCanvas(c, size);
    // As the game's whole redraw paints it (ludo_js_past_edges): the backdrop past the
    // scene's edges, then the scene, here the splash alone, which covers it. The redraw first
    // fills the screen with the ground colour and the scene with black; both pictures are
    // opaque and between them cover every pixel, so those fills (a fifth of this painting's
    // time on a slow phone) would change none here.
    g.save();
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.beginPath();
    g.rect(0, 0, c.width, c.height);
    g.clip();
    g.globalAlpha = 1;
    LudoBackdrop.around(g, backdropKey, backdrop, r.x, r.y, r.w, r.h);
    g.beginPath();
    g.rect(r.x, r.y, r.w, r.h);
    g.clip();
    g.imageSmoothingEnabled = false;
    g.drawImage(cover, r.x, r.y);
    g.restore();
    launch.painted = true;
    // The loading note would hide it.
    var note = document.getElementById('message');
    if (note) note.textContent = '';
  }

  // The picture's file and its decoding at its own size; for the backdrop (`groundKey`) also its
  // ground colour (LudoBackdrop.ground), from a copy of a few pixels decoded beside the whole
  // one rather than by shrinking the whole one while painting. Kept under the picture's name,
  // the game's redraws take the same colour.
  function picture(path, groundKey) {
    return fetch(path).then(function(r) {
      if (!r.ok) throw new Error(path + ' cannot be fetched (' + r.status + ')');
      return r.blob();
    }).then(function(blob) {
      var n = LudoBackdrop.small;
      var ground = !groundKey ? null : createImageBitmap(blob, {resizeWidth: n, resizeHeight: n}).then(function(small) {
        LudoBackdrop.ground(groundKey, small);
        small.close();
      }, function() {});
      var whole = createImageBitmap(blob).then(function(bitmap) {
        return {blob: blob, bitmap: bitmap};
      }, function() { return {blob: blob, bitmap: null}; });
      return Promise.all([whole, ground]).then(function(got) { return got[0]; });
    });
  }

  function start() {
    var tag = document.currentScript;
    var cover = tag && tag.dataset.cover, backdrop = tag && tag.dataset.backdrop;
    // An address that asks for another first scene starts without the menu's splash; a page
    // in the background gets no frames to paint in.
    if (!cover || !backdrop || /[?&]scene=/.test(window.location.search || '') ||
        typeof createImageBitmap !== 'function' || document.visibilityState === 'hidden')
      return done();
    launch.pending = true;
    setTimeout(done, HOLD_MS);
    var pictures = [cover, backdrop].map(function(key) {
      return (launch.early[key] = picture('assets/' + key + '.png', key === backdrop ? key : null));
    });
    Promise.all(pictures.concat([laidOut])).then(function(got) {
      requestAnimationFrame(function() {
        paint(got[0].bitmap, got[1].bitmap, backdrop);
        // The frame is shown once this callback is done: the program starts in the next task.
        setTimeout(done, 0);
      });
    }, done);
  }

  // ---- the scene's backdrop past its edges

  // The scene's backdrop (the picture under everything, covering the whole scene) continued
  // past the scene's edges to the screen's: mirrored at each edge, so that it runs on without
  // a seam, and fading into the backdrop's own ground colour a little way out, so that what
  // stands near an edge (a row of pawns) is not shown upside down. Drawn by a whole redraw
  // (ludo_js_past_edges in library_ludo_media.js) from the picture's copy at the scene's size,
  // one to one, before the scene's own drawing, which stays clipped to the scene. A picture laid
  // over the whole scene with the backdrop's picture (a dim: the backdrop tinted) runs on over
  // it from its tinted copy, mirrored the same way but without fading: its fade, laid over the
  // backdrop's, would darken twice where the two meet.
  var LudoBackdrop = {
    fade: 48,       // scene units from the edge to the plain ground colour
    grounds: {},    // picture name -> its ground colour (css)
    small: 24,      // the side of the small copy the colour is found in
    // The colour that most of the picture is, from a small copy of it.
    ground: function(id, img) {
      if (LudoBackdrop.grounds[id]) return LudoBackdrop.grounds[id];
      var n = LudoBackdrop.small, small = document.createElement('canvas');
      small.width = small.height = n;
      var g = small.getContext('2d');
      g.drawImage(img, 0, 0, n, n);
      var px = g.getImageData(0, 0, n, n).data, counts = {}, best = null;
      for (var i = 0; i < px.length; i += 4) {
        var key = (px[i] >> 3) + ',' + (px[i + 1] >> 3) + ',' + (px[i + 2] >> 3);
        var c = counts[key] || (counts[key] = {n: 0, r: 0, g: 0, b: 0});
        c.n++; c.r += px[i]; c.g += px[i + 1]; c.b += px[i + 2];
        if (!best || c.n > best.n) best = c;
      }
      var css = 'rgb(' + [best.r, best.g, best.b].map(function(v) {
        return Math.round(v / best.n);
      }).join(',') + ')';
      return (LudoBackdrop.grounds[id] = css);
    },
    // A band from the scene's edge outwards over `rect`, along one axis: clear at the edge
    // (x0, y0) and the ground colour from (x1, y1) on. Past the fade the gradient is its end
    // colour, and that part is filled plainly: a gradient costs several plain fills on a slow
    // phone, and most of a band is past its fade.
    band: function(g, css, x0, y0, x1, y1, rect) {
      var grad = g.createLinearGradient(x0, y0, x1, y1);
      grad.addColorStop(0, css.replace('rgb(', 'rgba(').replace(')', ',0)'));
      grad.addColorStop(1, css);
      var i = x0 === x1 ? 1 : 0, from = i ? y0 : x0, to = i ? y1 : x1;
      var lo = rect[i], hi = rect[i] + rect[i + 2];
      var fade = rect.slice(), plain = rect.slice();
      // The fade over the whole pixels it touches, the plain colour beyond.
      var cut = to > from ? Math.min(hi, Math.ceil(to)) : Math.max(lo, Math.floor(to));
      if (to > from) {
        fade[i + 2] = cut - lo;
        plain[i] = cut;
        plain[i + 2] = hi - cut;
      } else {
        fade[i] = cut;
        fade[i + 2] = hi - cut;
        plain[i + 2] = cut - lo;
      }
      g.fillStyle = grad;
      if (fade[i + 2] > 0) g.fillRect(fade[0], fade[1], fade[2], fade[3]);
      g.fillStyle = css;
      if (plain[i + 2] > 0) g.fillRect(plain[0], plain[1], plain[2], plain[3]);
    },
    // The picture's columns (or rows) from `size` that a copy placed at `at`, mirrored or not,
    // puts within the canvas's `extent`, a pixel more on each side.
    seen: function(mirrored, at, extent, size) {
      var from = mirrored ? at - extent : -at, to = mirrored ? at : extent - at;
      return [Math.max(0, Math.floor(from) - 1), Math.min(size, Math.ceil(to) + 1)];
    },
    // `img` is the picture at the scene's size on the canvas `g` draws on (w x h device pixels
    // at x, y); `over`: a picture laid over the backdrop, its copies alone.
    around: function(g, id, img, x, y, w, h, over) {
      var c = g.canvas;
      var fromX = -Math.ceil(x / w), toX = Math.ceil((c.width - x - w) / w);
      var fromY = -Math.ceil(y / h), toY = Math.ceil((c.height - y - h) / h);
      if (fromX === 0 && toX === 0 && fromY === 0 && toY === 0) return;
      for (var ty = fromY; ty <= toY; ++ty) {
        for (var tx = fromX; tx <= toX; ++tx) {
          if (tx === 0 && ty === 0) continue;
          var flipX = tx % 2 !== 0, flipY = ty % 2 !== 0;
          var ox = x + (tx + (flipX ? 1 : 0)) * w, oy = y + (ty + (flipY ? 1 : 0)) * h;
          g.setTransform(flipX ? -1 : 1, 0, 0, flipY ? -1 : 1, ox, oy);
          // Only the part of the copy on the screen, and a pixel around it for the smoothing:
          // the rest would be clipped away, but not before costing its share on a slow phone.
          var u = LudoBackdrop.seen(flipX, ox, c.width, img.width), v = LudoBackdrop.seen(flipY, oy, c.height, img.height);
          if (u[1] > u[0] && v[1] > v[0])
            g.drawImage(img, u[0], v[0], u[1] - u[0], v[1] - v[0], u[0], v[0], u[1] - u[0], v[1] - v[0]);
        }
      }
      g.setTransform(1, 0, 0, 1, 0, 0);
      if (over) return;
      var css = LudoBackdrop.ground(id, img), f = LudoBackdrop.fade * w / SCENE_W;
      var right = x + w, bottom = y + h;
      if (y > 0) LudoBackdrop.band(g, css, 0, y, 0, y - f, [0, 0, c.width, y]);
      if (bottom < c.height) LudoBackdrop.band(g, css, 0, bottom, 0, bottom + f, [0, bottom, c.width, c.height - bottom]);
      if (x > 0) LudoBackdrop.band(g, css, x, 0, x - f, 0, [0, 0, x, c.height]);
      if (right < c.width) LudoBackdrop.band(g, css, right, 0, right + f, 0, [right, 0, c.width - right, c.height]);
    }
  };
  window.LudoBackdrop = LudoBackdrop;

  start();
})();
