// How the page spends a phone's processor, battery, memory and network: pictures fetched scene by
// scene and decoded only once shown, no frames while the game waits for a tap, the sound asleep
// in silence, and frames that redraw only what changed leaving the same picture as a whole redraw.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./support');

let env;
before(async () => { env = await h.startBrowser(); });
after(async () => { await env.close(); });

// Counts the animation frames the page asks for.
function countFrames() {
  window.__frames = 0;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => { window.__frames++; cb(t); });
}
const animationFrames = (page) => page.evaluate(() => window.__frames);
// Every frame asked for: animation frames, and the game's own from a timer (a low-latency canvas).
const framesAsked = (page) => page.evaluate(() => (window.__frames || 0) + (window.ludo ? window.ludo.timedFrames() : 0));
const fetched = (page) => page.evaluate(() =>
  performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.replace(/^\//, '')));

// Waits until the page has asked for no frame for a second: everything it had to draw is drawn,
// and nothing is about to happen.
async function settle(page) {
  const end = Date.now() + 30000;
  let last = await framesAsked(page);
  let since = Date.now();
  while (Date.now() - since < 1000) {
    assert.ok(Date.now() < end, 'the page stops asking for frames');
    await page.waitForTimeout(100);
    const now = await framesAsked(page);
    if (now !== last) {
      last = now;
      since = Date.now();
    }
  }
}

test('pictures come scene by scene: the menu\'s before its first frame, the board\'s when it opens', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await h.openGame(context, env.base, '?seed=1');
  let files = await fetched(page);
  for (const f of ['assets/sprites/menu_background.png', 'assets/ads/splash.png'])
    assert.ok(files.includes(f), `${f} was fetched for the menu`);
  assert.ok(!files.includes('assets/sprites/board.png'), 'the board\'s picture waits for the board');
  await h.startComputerMatch(page);
  for (const f of ['assets/sprites/board.png', 'assets/sprites/token_red.png'])
    await h.waitFor(page, async () => (await fetched(page)).includes(f), `${f} fetched for the board`);
  // The game's own pictures and sounds (the browser asks for the page's icon on its own).
  files = (await fetched(page)).filter((f) => f.startsWith('assets/'));
  assert.deepEqual(files.filter((f, i) => files.indexOf(f) !== i), [], 'no picture or sound was fetched twice');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a scene holds decoded only the pictures it has shown, and lets the scene before\'s go', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await h.openGame(context, env.base, '?seed=1');
  const held = async () => (await page.evaluate(() => window.ludo.pictures())).map((p) => p.split(' ')[0]);
  await h.waitForState(page, (s) => s.screen === 'first', 'the menu');
  await h.waitFor(page, async () => (await held()).includes('sprites/menu_background'), 'the menu\'s backdrop decoded');
  // The computer screen's buttons wait for that screen.
  assert.ok(!(await held()).includes('sprites/easy_normal'), 'a button not yet shown is not decoded');
  await h.startComputerMatch(page);
  await settle(page);
  const board = await held();
  for (const p of ['sprites/board', 'sprites/board_background', 'sprites/token_red'])
    assert.ok(board.includes(p), `${p} is decoded on the board`);
  // Each full-screen picture holds 8 MB decoded on this phone: the menu's are let go, and the
  // board's panels and advertisement wait until they are shown.
  for (const p of ['sprites/menu_background', 'ads/splash', 'sprites/easy_normal', 'sprites/panel',
    'sprites/confirm_panel', 'sprites/winner_red', 'ads/interstitial'])
    assert.ok(!board.includes(p), `${p} is not held decoded on the board`);
  assert.deepEqual(board.filter((p, i) => board.indexOf(p) !== i), [], 'one copy of each picture at this size');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('waiting for a tap asks for no frames and lets the sound sleep; a tap wakes both', async () => {
  const context = await env.browser.newContext(h.phone);
  await context.addInitScript(countFrames);
  const page = await h.openGame(context, env.base, '?seed=1&dice=5');
  await h.startComputerMatch(page);
  // The browser's answer to the push registration, asked at the first tap, wakes the page once.
  await h.waitFor(page, async () => page.consoleLines.some((l) => l.startsWith('push: ')), 'the push registration\'s answer');
  await settle(page);
  const before = await framesAsked(page);
  await page.waitForTimeout(1500);
  assert.equal(await framesAsked(page), before, 'no frame while red is to roll');
  // The taps that came here woke the sound; a few seconds after the last cue it sleeps.
  await h.waitFor(page, async () => (await page.evaluate(() => window.ludo.audioState())) === 'suspended',
    'the audio context to be suspended', 15000);

  const clock = await page.evaluate(() => window.ludo.time());
  await h.tapObject(page, 'DiceRoll');
  await h.waitFor(page, async () => (await page.evaluate(() => window.ludo.audioState())) === 'running',
    'the dice cue to wake the sound');
  await h.waitForState(page, (x) => x.dice === 5, 'the roll');
  assert.ok(await framesAsked(page) > before, 'the roll brought frames');
  assert.ok(await page.evaluate(() => window.ludo.time()) >= clock, 'the clock went on from where it slept');
  assert.deepEqual(page.errors, []);
  await context.close();
});

// Where the canvas is a low-latency one, what is drawn on it shows at once: the game's frames
// come from a timer and the page renders no frames of its own while pawns move. A browser
// without one gets animation frames, and plays the same.
test('a pawn moves on timed frames where the canvas is low-latency, on animation frames elsewhere', async () => {
  for (const lowLatency of [true, false]) {
    const context = await env.browser.newContext(h.phone);
    await context.addInitScript(countFrames);
    if (!lowLatency) {
      await context.addInitScript(() => {
        const real = CanvasRenderingContext2D.prototype.getContextAttributes;
        CanvasRenderingContext2D.prototype.getContextAttributes = function() {
          return { ...real.call(this), desynchronized: false };
        };
      });
    }
    const page = await h.openGame(context, env.base, '?seed=1&dice=6');
    await h.startComputerMatch(page);
    await h.tapObject(page, 'DiceRoll');
    await h.waitForState(page, (x) => x.highlighted.length === 4, 'pawns offered');
    const before = { animation: await animationFrames(page), timed: await page.evaluate(() => window.ludo.timedFrames()) };
    await h.tapObject(page, 'RED PLAYER I');
    await h.waitForState(page, (x) => x.rollable && x.steps.RED[0] === 1, 'the pawn out and red to roll again');
    const animation = (await animationFrames(page)) - before.animation;
    const timed = (await page.evaluate(() => window.ludo.timedFrames())) - before.timed;
    const how = lowLatency ? 'low-latency canvas' : 'plain canvas';
    assert.equal(lowLatency ? animation : timed, 0, `no ${lowLatency ? 'animation' : 'timed'} frames (${how})`);
    assert.ok((lowLatency ? timed : animation) > 5, `the move drawn in ${lowLatency ? 'timed' : 'animation'} frames (${how})`);
    assert.deepEqual(page.errors, []);
    await context.close();
  }
});

test('a frame that redraws only what changed shows the same picture as a whole redraw', async () => {
  const viewports = [
    { ...h.phone },                                                              // pictures at their own scale
    { ...h.phone, viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },  // resized copies, bars
  ];
  for (const view of viewports) {
    const context = await env.browser.newContext(view);
    await context.addInitScript(countFrames);
    const page = await h.openGame(context, env.base, '?seed=4&dice=6,4');
    await h.startComputerMatch(page);
    await h.tapObject(page, 'DiceRoll');
    await h.waitForState(page, (x) => x.highlighted.length === 4, 'pawns offered');
    await h.tapObject(page, 'RED PLAYER III');
    await h.waitForState(page, (x) => x.rollable && x.steps.RED[2] === 1, 'the pawn out and red to roll');
    await h.tapObject(page, 'DiceRoll');
    await h.waitForState(page, (x) => x.steps.RED[2] === 5 && x.playerTurn !== 'RED', 'the pawn moved by 4');
    // The computer sides play on: the picture is compared while the page rests between moves.
    const pixels = () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let hash = 0;
      for (let i = 0; i < d.length; i += 4) hash = (Math.imul(hash, 31) + (d[i] << 16 | d[i + 1] << 8 | d[i + 2])) | 0;
      return hash;
    });
    let same = false;
    for (let tries = 0; tries < 20 && !same; tries++) {
      await settle(page);
      const state = JSON.stringify(await h.state(page));
      const drawnBit = await pixels();
      // A resize to the same size clears the canvas and draws it whole.
      await page.evaluate(() => window.dispatchEvent(new Event('resize')));
      await settle(page);
      const whole = await pixels();
      if (JSON.stringify(await h.state(page)) !== state) continue;  // a move came between
      assert.equal(drawnBit, whole, `the picture drawn bit by bit is the whole one (${view.viewport.width} wide)`);
      same = true;
    }
    assert.ok(same, 'a moment with nothing moving to compare at');
    await h.screenshot(page, `frames-after-moves-${view.viewport.width}`);
    assert.deepEqual(page.errors, []);
    await context.close();
  }
});
