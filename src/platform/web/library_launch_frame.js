// The game's first frame painted by the page itself while the program still downloads,
// compiles and starts: the studio's splash over the menu's backdrop, exactly as the game's own
// first frame shows it, so that the game's frame, when it comes, changes no pixel. On a slow
// phone the program's start takes seconds at a dark screen otherwise; the splash is all the
// first frame shows, and its two pictures are here long before the program is.
//
// Painted only where it can be exact: on a screen whose scene is drawn at the pictures' own
// scale (the game then draws them one to one, see web_run.cpp), with both pictures decoded at
// that size. Elsewhere, or when the game has drawn first, the page waits for the game as
// before. Taps on it do nothing: the game is not running yet, and its splash, when it starts,
// runs its own time.
mergeInto(LibraryManager.library, {
  $LudoLaunch__deps: ['$LudoPage', '$LudoMedia', '$LudoBackdrop'],
  $LudoLaunch__postset: 'LudoLaunch.start();',
  $LudoLaunch: {
    // The scene's size, and the scale its pictures are painted at (tools/make_assets.py).
    SCENE_W: 540,
    SCENE_H: 960,
    PICTURE_SCALE: 2,
    SNAP: 1.03,
    painted: false,

    start: function() {
      var want = typeof LudoLaunchPictures !== 'undefined' ? LudoLaunchPictures : null;
      // An address that asks for another first scene starts without the menu's splash.
      if (!want || /[?&]scene=/.test(window.location.search || '')) return;
      if (!LudoMedia.early[want.cover] || !LudoMedia.early[want.backdrop]) return;
      var pictures = Promise.all([LudoMedia.early[want.cover], LudoMedia.early[want.backdrop]]);
      var laidOut = new Promise(function(resolve) {
        if (document.readyState !== 'loading') resolve();
        else document.addEventListener('DOMContentLoaded', resolve);
      });
      Promise.all([pictures, laidOut]).then(function(got) {
        requestAnimationFrame(function() { LudoLaunch.paint(got[0][0].bitmap, got[0][1].bitmap); });
      }, function() {});
    },

    // Where the game's drawer puts the scene, in device pixels, when it draws the scene at the
    // pictures' own scale; null on a screen that draws it at another. The same sums as the
    // game's (ScreenFit::fit, WebGame::resize, CanvasDrawer::pixelsOf), in the same single
    // precision.
    sceneRect: function(w, h, dpr, inset) {
      var f = Math.fround;
      var roomX = f(f(f(w) - f(inset[1])) - f(inset[3]));
      var roomY = f(f(f(h) - f(inset[0])) - f(inset[2]));
      var scale = Math.min(f(Math.max(1, roomX) / LudoLaunch.SCENE_W), f(Math.max(1, roomY) / LudoLaunch.SCENE_H));
      var devicePixels = scale * dpr;
      if (!(devicePixels >= LudoLaunch.PICTURE_SCALE && devicePixels < LudoLaunch.PICTURE_SCALE * LudoLaunch.SNAP))
        return null;
      scale = f(LudoLaunch.PICTURE_SCALE / dpr);
      var offsetX = f(f(inset[3]) + f(f(roomX - f(LudoLaunch.SCENE_W * scale)) / 2));
      var offsetY = f(f(inset[0]) + f(f(roomY - f(LudoLaunch.SCENE_H * scale)) / 2));
      var s = scale * dpr;
      var x = Math.round(offsetX * dpr), y = Math.round(offsetY * dpr);
      return {x: x, y: y, w: Math.max(1, Math.round(LudoLaunch.SCENE_W * s)),
              h: Math.max(1, Math.round(LudoLaunch.SCENE_H * s))};
    },

    paint: function(cover, backdrop) {
      if ((window.ludo && window.ludo.ready) || !cover || !backdrop) return;
      var size = LudoPage.viewSize();
      var inset = window.LudoApp ? LudoApp.safeArea() : [0, 0, 0, 0];
      var r = LudoLaunch.sceneRect(size.w, size.h, size.dpr, inset);
      if (!r || cover.width !== r.w || cover.height !== r.h || backdrop.width !== r.w || backdrop.height !== r.h)
        return;
      LudoPage.open();
      LudoPage.resize(true);
      // As the game's whole redraw paints it (ludo_js_region_begin): the ground, the backdrop
      // past the scene's edges, then the scene, here the splash alone, which covers it.
      var g = LudoPage.ctx, c = LudoPage.canvas;
      g.save();
      g.setTransform(1, 0, 0, 1, 0, 0);
      g.beginPath();
      g.rect(0, 0, c.width, c.height);
      g.clip();
      g.globalAlpha = 1;
      g.fillStyle = '#101418';
      g.fillRect(0, 0, c.width, c.height);
      LudoBackdrop.around(g, 'launch', backdrop, r.x, r.y, r.w, r.h);
      g.beginPath();
      g.rect(r.x, r.y, r.w, r.h);
      g.clip();
      g.fillStyle = '#000000';
      g.fillRect(r.x, r.y, r.w, r.h);
      g.imageSmoothingEnabled = false;
      g.drawImage(cover, r.x, r.y);
      g.restore();
      LudoLaunch.painted = true;
      // The loading note would hide it.
      var note = document.getElementById('message');
      if (note) note.textContent = '';
    }
  }
});
