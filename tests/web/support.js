// Helpers for playing the web build in Debian's Chromium as a phone would: a static server for
// the built page, a mobile browser context, taps by touch on the game's objects, and the game's
// own state and records read through window.ludo.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const webDir = process.env.LUDO_WEB_DIR;
const ludoBinary = process.env.LUDO_BINARY;
const screensDir = process.env.LUDO_SCREENS || path.join(__dirname, 'screens');
const chromiumPath = process.env.LUDO_CHROMIUM || '/usr/bin/chromium';

// A set-up that is missing is a failure, never a skip.
function checkSetUp() {
  assert.ok(webDir, 'LUDO_WEB_DIR names the web build');
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data'])
    assert.ok(fs.existsSync(path.join(webDir, f)), `the web build has ${f} (${webDir})`);
  assert.ok(fs.existsSync(chromiumPath), `Chromium is installed at ${chromiumPath}`);
  fs.mkdirSync(screensDir, { recursive: true });
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves the build folder on a free port of the loopback address; with `maxAge` (seconds) every
// file is sent as one the browser may keep and reuse unasked that long, as a real host may.
function serve(dir, { maxAge } = {}) {
  const caching = maxAge === undefined ? {} : { 'Cache-Control': `max-age=${maxAge}` };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(path.resolve(dir)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', ...caching });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// Stops the server at once, its open connections with it (a browser keeps them alive).
function closeServer(server) {
  return new Promise((r) => {
    server.close(() => r());
    server.closeAllConnections();
  });
}

// The browser and the page server for one test file (serve's options for the server).
async function startBrowser(options = {}) {
  checkSetUp();
  const server = await serve(path.resolve(webDir), options);
  const browser = await chromium.launch({ executablePath: chromiumPath });
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    base,
    browser,
    async close() {
      await browser.close();
      await closeServer(server);
    },
  };
}

const phone = { viewport: { width: 540, height: 960 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
// A tall phone of today: 412 x 915 CSS pixels at 2.625 device pixels each.
const tallPhone = { viewport: { width: 412, height: 915 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2.625 };

// No push service is reachable here: the browser's push subscription is stood in for (keeping
// what it was asked with in window.subscribedWith), and notifications are allowed, so that the
// game gets its registration token at once, as a headless run does.
async function standInPushService(context) {
  await context.grantPermissions(['notifications']);
  await context.addInitScript(() => {
    PushManager.prototype.getSubscription = async () => null;
    PushManager.prototype.subscribe = async function(options) {
      window.subscribedWith = { key: Array.from(new Uint8Array(options.applicationServerKey)),
                                userVisibleOnly: options.userVisibleOnly };
      return { endpoint: 'https://push.example/send/device-1' };
    };
  });
}

// A page of the game, with what it says in the console kept for the test to read. The studio's
// splash that opens the game is tapped away, as a player in a hurry does (keepSplash: left be).
async function openGame(context, base, query = '', { keepSplash = false } = {}) {
  const page = await context.newPage();
  page.consoleLines = [];
  page.errors = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(base + 'index.html' + query);
  await page.waitForFunction(() => window.ludo && window.ludo.ready, null, { timeout: 30000 });
  if (!keepSplash) await tapSplashAway(page);
  return page;
}

// From the menu's first screen into a match against the computer, `sides` the button for how
// many play ('two_player_AI' … 'four_player_AI'), at `level` when one is given
// ('AIMediumSelect', 'AIHardSelect'): the board, red to roll.
async function startComputerMatch(page, sides = 'four_player_AI', level = null) {
  await tapObject(page, 'vsAISelect');
  await waitForState(page, (s) => s.screen === 'computer', 'the computer screen');
  if (level) {
    await tapObject(page, level);
    await waitForState(page, (s) => s.levelSelected !== 'easy', 'the level chosen');
  }
  await tapObject(page, sides);
  return waitForState(page, (s) => s.scene === 'Ludo' && s.rollable, 'the board, red to roll');
}

// Taps the studio's splash away, at a point above the menu's buttons: the splash goes by itself
// after two seconds of real time, and a touch that lands after that falls in a gap of the menu,
// where it does nothing, instead of on a button.
async function tapSplashAway(page) {
  if ((await find(page, 'AdSplash')).shown) {
    const box = await page.evaluate(() => window.ludo.letterbox());
    await page.touchscreen.tap(box.x + 270 * box.scale, box.y + 290 * box.scale);
  }
  await waitFor(page, async () => !(await find(page, 'AdSplash')).shown, 'the splash to go');
}

const state = (page) => page.evaluate(() => window.ludo.state());
const find = (page, name) => page.evaluate((n) => window.ludo.find(n), name);
const records = (page) => page.evaluate(() => window.ludo.records());

// Lets `seconds` pass on the game's own clock, however slowly the machine draws frames.
async function waitGameTime(page, seconds) {
  const until = (await page.evaluate(() => window.ludo.time())) + seconds;
  await page.waitForFunction((t) => window.ludo.time() >= t, until, { timeout: 60000, polling: 50 });
}

// Waits until the game's state record satisfies `test`; the last state is in the message.
async function waitForState(page, test, what, timeout = 30000) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await state(page);
    if (test(last)) return last;
    await page.waitForTimeout(50);
  }
  assert.fail(`waited ${timeout / 1000} s for ${what}; the state is ${JSON.stringify(last)}`);
}

async function waitFor(page, test, what, timeout = 30000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (await test()) return;
    await page.waitForTimeout(50);
  }
  assert.fail(`waited ${timeout / 1000} s for ${what}`);
}

// A touch on the middle of the topmost shown object of that name.
async function tapObject(page, name) {
  const o = await find(page, name);
  assert.ok(o.found && o.shown, `${name} is shown (${JSON.stringify(o)})`);
  await page.touchscreen.tap(o.pageX, o.pageY);
  return o;
}

// Two fingers coming down together and lifting together, through Chromium's own touch input.
async function twoFingerTap(page, a, b) {
  const cdp = await page.context().newCDPSession(page);
  const points = [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

async function screenshot(page, name) {
  await page.screenshot({ path: path.join(screensDir, name + '.png') });
}

// The headless run's transcript for the same seed, die list and script.
function headless(args, script) {
  assert.ok(ludoBinary && fs.existsSync(ludoBinary), `LUDO_BINARY names the game program (${ludoBinary})`);
  const dataDir = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'ludo-web-'));
  try {
    const r = spawnSync(ludoBinary, ['--headless', '--data-dir', dataDir, ...args], {
      input: script, encoding: 'utf8', maxBuffer: 64 << 20,
    });
    assert.equal(r.status, 0, r.stderr);
    return r.stdout.split('\n').filter(Boolean).map((l) => JSON.parse(l));
  } finally {
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

// Records without their times: what happened and in which order, whatever the frame times.
function withoutTimes(list, kinds) {
  return list.filter((r) => !kinds || kinds.includes(r.kind)).map((r) => {
    const { t, ...rest } = r;
    return JSON.stringify(rest);
  });
}

module.exports = {
  startBrowser, openGame, tapSplashAway, startComputerMatch, standInPushService, phone, tallPhone, serve, closeServer, chromiumPath, screensDir, checkSetUp, state, find, records, waitGameTime, waitForState, waitFor, tapObject,
  twoFingerTap, screenshot, headless, withoutTimes,
};

// ---- a headed Chromium on a private X display, for what only the browser's own user interface
// does: real back presses (Alt+Left through xdotool), a click on a shown notification, the
// installed app's own window.

// Xvfb on the first free display number it finds itself.
function startDisplay() {
  const { spawn } = require('node:child_process');
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let number = '';
    xvfb.on('error', reject);
    xvfb.stdio[3].on('data', (d) => {
      number += d.toString();
      if (number.endsWith('\n')) resolve({ name: ':' + number.trim(), close: () => xvfb.kill() });
    });
    xvfb.on('exit', () => reject(new Error('Xvfb did not start')));
  });
}

function xdotool(display, ...args) {
  const r = spawnSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
  return { ok: r.status === 0, out: (r.stdout || '').trim() };
}

// The browser's windows on the display, by their title.
function windows(display) {
  const found = xdotool(display, 'search', '--onlyvisible', '--class', 'chromium');
  return found.out ? found.out.split('\n').map((id) => ({ id, name: xdotool(display, 'getwindowname', id).out })) : [];
}

// A headed Chromium with its own profile (an installed app lives in one), pages as a phone.
async function startHeaded(contextOptions = tallPhone) {
  checkSetUp();
  const display = await startDisplay();
  const profile = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'ludo-profile-'));
  const server = await serve(path.resolve(webDir));
  const base = `http://127.0.0.1:${server.address().port}/`;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: false,
    // The sandbox needs a user of its own; as root it cannot run.
    chromiumSandbox: process.getuid() !== 0,
    env: { ...process.env, DISPLAY: display.name },
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--window-size=700,1000', '--window-position=0,0',
           // Chromium's own notification pop-ups, which a click reaches, not the desktop's.
           '--disable-features=NativeNotifications'],
    ...contextOptions,
  });
  return {
    base, context, display: display.name,
    // Presses keys in the window of that title, as a person at its keyboard.
    key(title, keys) {
      const w = windows(display.name).find((x) => x.name === title);
      assert.ok(w, `a window titled ${title} (${JSON.stringify(windows(display.name))})`);
      assert.ok(xdotool(display.name, 'windowfocus', '--sync', w.id).ok, 'the window takes the focus');
      assert.ok(xdotool(display.name, 'key', '--clearmodifiers', keys).ok, `xdotool pressed ${keys}`);
    },
    // The browser's back shortcut.
    back(title) { this.key(title, 'alt+Left'); },
    click(x, y) {
      assert.ok(xdotool(display.name, 'mousemove', String(x), String(y), 'click', '1').ok);
    },
    windows: () => windows(display.name),
    screen(name) {
      spawnSync('import', ['-display', display.name, '-window', 'root', path.join(screensDir, name + '.png')]);
    },
    async close() {
      await context.close();
      await new Promise((r) => server.close(r));
      display.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

module.exports.startHeaded = startHeaded;
