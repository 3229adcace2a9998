// The game's side of the page as a phone app (app/web_app.js, window.LudoApp): the back key
// kept in the page's history, the wake lock, push messages and the registration token, and
// the scene's backdrop drawn over the whole screen.
mergeInto(LibraryManager.library, {
  ludo_js_app_start: function() {
    var app = window.LudoApp;
    if (!app) return;
    app.onBack = function() { _ludo_back(); };
    app.listenForPush(function(text) {
      var n = stringToNewUTF8(text);
      _ludo_push_message(n);
      _free(n);
    });
  },
  ludo_js_app_start__deps: ['$stringToNewUTF8'],

  ludo_js_back_wanted: function(want) {
    if (window.LudoApp) LudoApp.setBackWanted(!!want);
  },

  ludo_js_keep_awake: function(on) {
    if (window.LudoApp) LudoApp.keepAwake(!!on);
  },

  ludo_js_push_token__deps: ['$stringToNewUTF8'],
  ludo_js_push_token: function(serverKey) {
    var key = UTF8ToString(serverKey);
    var answer = function(token, why) {
      var t = stringToNewUTF8(token || '');
      var w = stringToNewUTF8(why || '');
      _ludo_push_token(t, w);
      _free(t);
      _free(w);
    };
    if (!window.LudoApp) return answer(null, 'the page has no push messaging');
    LudoApp.pushToken(key, answer);
  },

  ludo_js_safe_area: function(insets) {
    var a = window.LudoApp ? LudoApp.safeArea() : [0, 0, 0, 0];
    for (var i = 0; i < 4; ++i) HEAPF32[(insets >> 2) + i] = a[i];
  },

  ludo_js_push_topic: function(topic) {
    if (window.LudoApp) LudoApp.pushTopic(UTF8ToString(topic));
  },

  // The scene's backdrop (the picture under everything, covering the whole scene) continued
  // past the scene's edges to the screen's: mirrored at each edge, so that it runs on without
  // a seam, and fading into the backdrop's own ground colour a little way out, so that what
  // stands near an edge (a row of pawns) is not shown upside down. Drawn by a whole redraw
  // (ludo_js_region_begin in library_ludo_media.js) from the picture's copy at the scene's size,
  // one to one, before the scene's own drawing, which stays clipped to the scene.
  $LudoBackdrop__deps: ['$LudoPage'],
  $LudoBackdrop: {
    fade: 48,       // scene units from the edge to the plain ground colour
    grounds: {},    // picture id -> its ground colour (css)
    // The colour that most of the picture is, from a small copy of it.
    ground: function(id, img) {
      if (LudoBackdrop.grounds[id]) return LudoBackdrop.grounds[id];
      var n = 24, small = document.createElement('canvas');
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
    // A band from the scene's edge outwards, clear at the edge and the ground colour at the end.
    band: function(g, css, x0, y0, x1, y1, rect) {
      var grad = g.createLinearGradient(x0, y0, x1, y1);
      grad.addColorStop(0, css.replace('rgb(', 'rgba(').replace(')', ',0)'));
      grad.addColorStop(1, css);
      g.fillStyle = grad;
      g.fillRect(rect[0], rect[1], rect[2], rect[3]);
    },
    // `img` is the picture at the scene's size on the canvas (w x h device pixels at x, y).
    around: function(g, id, img, x, y, w, h) {
      var c = LudoPage.canvas;
      var fromX = -Math.ceil(x / w), toX = Math.ceil((c.width - x - w) / w);
      var fromY = -Math.ceil(y / h), toY = Math.ceil((c.height - y - h) / h);
      if (fromX === 0 && toX === 0 && fromY === 0 && toY === 0) return;
      for (var ty = fromY; ty <= toY; ++ty) {
        for (var tx = fromX; tx <= toX; ++tx) {
          if (tx === 0 && ty === 0) continue;
          var flipX = tx % 2 !== 0, flipY = ty % 2 !== 0;
          g.setTransform(flipX ? -1 : 1, 0, 0, flipY ? -1 : 1,
                         x + (tx + (flipX ? 1 : 0)) * w, y + (ty + (flipY ? 1 : 0)) * h);
          g.drawImage(img, 0, 0);
        }
      }
      g.setTransform(1, 0, 0, 1, 0, 0);
      var css = LudoBackdrop.ground(id, img), f = LudoBackdrop.fade * w / 540;
      var right = x + w, bottom = y + h;
      if (y > 0) LudoBackdrop.band(g, css, 0, y, 0, y - f, [0, 0, c.width, y]);
      if (bottom < c.height) LudoBackdrop.band(g, css, 0, bottom, 0, bottom + f, [0, bottom, c.width, c.height - bottom]);
      if (x > 0) LudoBackdrop.band(g, css, x, 0, x - f, 0, [0, 0, x, c.height]);
      if (right < c.width) LudoBackdrop.band(g, css, right, 0, right + f, 0, [right, 0, c.width - right, c.height]);
    }
  }
});
