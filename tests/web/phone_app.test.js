// The page as a phone app, in a mobile context with touch: installable, offline after one
// visit, a new version only at the next start, the whole screen filled, the turn-your-phone
// picture in landscape, the wake lock during a match, and push messages through the service
// worker (delivered with Chromium's own DevTools means, as no push service is reachable here).
// Every file is served as a real host may serve it, for the browser to keep and reuse unasked for
// an hour. A test that fails closes what it opened at once, so that the file ends.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const h = require('./support');

const cached = { maxAge: 3600 };
// Each test takes seconds; one stuck on something that never comes fails after this, and
// closes what it opened, instead of holding the file to its time-out.
const bounded = { timeout: 120000 };
let env;
before(async () => { env = await h.startBrowser(cached); });
after(async () => { await env.close(); });

// A browser context of the test's, closed when the test ends, passed or failed.
async function newContext(t, options) {
  const context = await env.browser.newContext(options);
  t.after(() => context.close());
  return context;
}

// A copy of the build served on its own address, both gone when the test ends.
async function serveCopy(t) {
  const dir = copyBuild();
  const server = await h.serve(dir, cached);
  t.after(async () => {
    await h.closeServer(server);
    fs.rmSync(dir, { recursive: true, force: true });
  });
  return { dir, server, base: `http://127.0.0.1:${server.address().port}/` };
}

// The game's service worker is running and serves this page.
async function waitForWorker(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
  return page.evaluate(() => window.LudoApp.version());
}

async function roll(page) {
  await h.tapObject(page, 'DiceRoll');
  return h.waitForState(page, (s) => s.dice >= 1 && !s.rollable, 'the die to come up');
}

// A copy of the build's files that a test may change and serve as a new version.
function copyBuild() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-app-'));
  fs.cpSync(process.env.LUDO_WEB_DIR, dir, {
    recursive: true,
    filter: (src) => !/CMakeFiles|\.a$|\.cmake$|CMakeCache|Makefile|compile_commands|include$/.test(src),
  });
  return dir;
}

function pngSize(file) {
  const b = fs.readFileSync(file);
  assert.equal(b.toString('latin1', 1, 4), 'PNG', `${file} is a PNG`);
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

test('the manifest makes the game installable, with its icons at the sizes it names', bounded, async (t) => {
  // Installing wants a profile of one's own: a context without one counts as incognito.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-profile-'));
  let context;
  // The browser first, then its profile: one that loses its profile while open may not close.
  t.after(async () => {
    if (context) await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  });
  context = await require('playwright-core').chromium.launchPersistentContext(profile, {
    executablePath: h.chromiumPath, chromiumSandbox: process.getuid() !== 0, ...h.tallPhone,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const page = await h.openGame(context, env.base);
  await waitForWorker(page);
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'Chromium finds nothing against installing it');
  const { errors, data } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  const manifest = JSON.parse(data);
  assert.equal(manifest.name, 'Ludo');
  assert.equal(manifest.short_name, 'Ludo');
  assert.equal(manifest.orientation, 'portrait');
  assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
  const purposes = manifest.icons.map((i) => `${i.sizes} ${i.purpose}`).sort();
  assert.deepEqual(purposes, ['192x192 any', '512x512 any', '512x512 maskable']);
  for (const icon of manifest.icons) {
    const [w, hgt] = pngSize(path.join(process.env.LUDO_WEB_DIR, icon.src));
    assert.equal(`${w}x${hgt}`, icon.sizes, icon.src);
  }
  // The maskable icon is full-bleed: its corners are painted, as a launcher's mask expects.
  const corner = await page.evaluate(async () => {
    const img = await createImageBitmap(await (await fetch('icons/icon-maskable-512.png')).blob());
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return Array.from(g.getImageData(0, 0, 1, 1).data);
  });
  assert.equal(corner[3], 255, 'the maskable icon\'s corner is opaque');
  assert.deepEqual(page.errors, []);
});

test('the build writes a gzip copy beside every file that compresses, the same as the file', bounded, () => {
  const dir = process.env.LUDO_WEB_DIR;
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data', 'sw.js', 'manifest.webmanifest']) {
    const r = spawnSync('gzip', ['-dc', path.join(dir, f + '.gz')], { maxBuffer: 1 << 30 });
    assert.equal(r.status, 0, `${f}.gz unpacks`);
    assert.ok(r.stdout.equals(fs.readFileSync(path.join(dir, f))), `${f}.gz is ${f} as it is now`);
  }
  const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  assert.match(sw, /const VERSION = '[0-9a-f]{16}';/);
  // The app's two small scripts are in the page itself, as they are in the source.
  const page = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  for (const f of ['web_app.js', 'launch_frame.js'])
    assert.ok(page.includes(fs.readFileSync(path.join(__dirname, '../../src/platform/web/app', f), 'utf8')), `index.html holds ${f}`);
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data', 'icons/icon-192.png', 'icons/turn-phone.png',
                   'assets/ads/splash.png', 'assets/sprites/board.png', 'assets/sounds/dice.ogg'])
    assert.ok(sw.includes(`'${f}'`), `the service worker keeps ${f}`);
});

test('after one visit the game opens, reloads and plays a roll with the network off', bounded, async (t) => {
  const { server, base } = await serveCopy(t);
  const context = await newContext(t, h.tallPhone);
  const first = await h.openGame(context, base);
  const version = await waitForWorker(first);
  assert.match(version, /^[0-9a-f]{16}$/);
  await first.close();
  await h.closeServer(server);

  // The network is gone: nothing answers at the game's address any more.
  const page = await h.openGame(context, base, '?seed=4&dice=6', { keepSplash: true });
  await page.reload();
  await page.waitForFunction(() => window.ludo && window.ludo.ready, null, { timeout: 30000 });
  if ((await h.find(page, 'AdSplash')).shown) await h.tapObject(page, 'AdSplash');
  await h.startComputerMatch(page, 'two_player_AI');
  const s = await roll(page);
  assert.equal(s.dice, 6);
  assert.equal(await page.evaluate(() => window.LudoApp.version()), version);
  await h.screenshot(page, 'offline-roll');
  // Another of the game's files opened as a page is that file, not the game.
  const icon = await context.newPage();
  await icon.goto(base + 'icons/icon-192.png');
  assert.equal(await icon.evaluate(() => document.contentType), 'image/png');
  await icon.close();
  assert.deepEqual(page.errors, []);
});

test('a new version is fetched in the background and takes over at the next start, not mid-match', bounded, async (t) => {
  const { dir, base } = await serveCopy(t);
  const context = await newContext(t, h.tallPhone);
  const page = await h.openGame(context, base, '?seed=5&dice=6,1');
  const oldVersion = await waitForWorker(page);
  await h.startComputerMatch(page, 'two_player_AI');

  // The next version goes up on the host while the match is on.
  const newVersion = 'fedcba9876543210';
  const sw = path.join(dir, 'sw.js');
  fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(`'${oldVersion}'`, `'${newVersion}'`));
  const html = path.join(dir, 'index.html');
  fs.writeFileSync(html, fs.readFileSync(html, 'utf8').replace('<title>Ludo</title>', '<title>Ludo, the next one</title>'));
  // The browser keeps the old version's files for an hour: the new one must be fetched past them.
  const changed = ['index.html', 'index.js', 'icons/icon-192.png'];
  fs.appendFileSync(path.join(dir, 'index.js'), '\n// the next one\n');
  fs.appendFileSync(path.join(dir, 'icons/icon-192.png'), 'the next one');

  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  await page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => r.waiting !== null),
    null, { timeout: 30000, polling: 100 });
  // The match goes on with the old version, and a second page opened now gets it too.
  const s = await roll(page);
  assert.equal(s.scene, 'Ludo');
  assert.equal(await page.evaluate(() => window.LudoApp.version()), oldVersion);
  const second = await h.openGame(context, base);
  assert.equal(await second.evaluate(() => window.LudoApp.version()), oldVersion);
  assert.equal(await second.title(), 'Ludo');
  await second.reload();
  await second.waitForFunction(() => window.ludo && window.ludo.ready, null, { timeout: 30000 });
  assert.equal(await second.title(), 'Ludo', 'a reload while the game is open elsewhere is still the old one');
  await second.close();
  await page.close();

  // Every page of the game was closed: the next start is the new version.
  const next = await h.openGame(context, base);
  await next.waitForFunction((v) => window.LudoApp.version().then((x) => x === v), newVersion, { timeout: 30000, polling: 200 });
  assert.equal(await next.title(), 'Ludo, the next one');
  const caches = await next.evaluate(() => caches.keys());
  assert.deepEqual(caches, ['ludo-' + newVersion], 'the old version\'s files are gone');
  for (const file of changed) {
    const kept = await next.evaluate(async ([name, f]) => {
      const hit = await (await caches.open(name)).match(f);
      return hit ? Array.from(new Uint8Array(await hit.arrayBuffer())) : null;
    }, ['ludo-' + newVersion, file]);
    assert.ok(kept && Buffer.from(kept).equals(fs.readFileSync(path.join(dir, file))), `the new version keeps the new ${file}`);
  }
  assert.deepEqual(next.errors, []);
});

// The game's canvas, read back: how many pixels of the rows above and below the scene are the
// page's own ground (#101418) or black, that is, bars.
async function barPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const box = window.ludo.letterbox();
    const dpr = window.devicePixelRatio;
    const g = c.getContext('2d');
    const rows = [[0, Math.floor(box.y * dpr)], [Math.ceil((box.y + 960 * box.scale) * dpr), c.height]];
    let bars = 0, total = 0;
    for (const [from, to] of rows) {
      if (to <= from) continue;
      const px = g.getImageData(0, from, c.width, to - from).data;
      for (let i = 0; i < px.length; i += 4) {
        ++total;
        const dark = px[i] < 8 && px[i + 1] < 8 && px[i + 2] < 8;
        const ground = px[i] === 0x10 && px[i + 1] === 0x14 && px[i + 2] === 0x18;
        if (dark || ground) ++bars;
      }
    }
    return { bars, total };
  });
}

// The mean brightness (0 to 255) of the rows above the scene.
function brightnessAbove(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const rows = Math.floor(window.ludo.letterbox().y * window.devicePixelRatio);
    const px = c.getContext('2d').getImageData(0, 0, c.width, rows).data;
    let sum = 0;
    for (let i = 0; i < px.length; i += 4) sum += px[i] + px[i + 1] + px[i + 2];
    return sum / (3 * px.length / 4);
  });
}

test('a 412 x 915 screen at pixel ratio 2.625 is filled by the scene\'s backdrop, inside the safe area', bounded, async (t) => {
  const context = await newContext(t, h.tallPhone);
  const page = await h.openGame(context, env.base, '?seed=6');
  let box = await page.evaluate(() => window.ludo.letterbox());
  assert.ok(box.y > 50, `room above and below the scene (${JSON.stringify(box)})`);
  assert.equal(await page.evaluate(() => document.getElementById('canvas').width), Math.round(412 * 2.625));
  let p = await barPixels(page);
  assert.ok(p.total > 100000);
  assert.equal(p.bars, 0, 'no bar above or below the menu');
  await h.screenshot(page, 'phone-412x915-menu');
  await h.startComputerMatch(page, 'two_player_AI');
  await page.waitForTimeout(300);
  p = await barPixels(page);
  assert.equal(p.bars, 0, 'no bar above or below the board');
  await h.screenshot(page, 'phone-412x915-board');
  // The exit confirmation dims the board under it, and the backdrop past the scene's edges with
  // it (the dim is the backdrop tinted black at 65 % opacity): no bright band above or below.
  const lit = await brightnessAbove(page);
  await h.tapObject(page, 'ExitMethod');
  await h.waitForState(page, (s) => s.exitOpen, 'the exit confirmation');
  await page.waitForTimeout(300);
  const dimmed = await brightnessAbove(page);
  assert.ok(Math.abs(dimmed / lit - 0.35) < 0.03, `dimmed past the edges too (${lit} to ${dimmed})`);
  await h.screenshot(page, 'phone-412x915-exit-dimmed');
  // The interstitial the confirmation asks for, when one was loaded, is closed first.
  if ((await h.find(page, 'AdClose')).shown) await h.tapObject(page, 'AdClose');
  await h.waitFor(page, async () => !(await h.find(page, 'AdClose')).shown, 'the interstitial closed');
  await h.tapObject(page, 'noMethod');
  await h.waitForState(page, (s) => !s.exitOpen, 'the confirmation closed');
  await page.waitForTimeout(300);
  assert.ok(Math.abs((await brightnessAbove(page)) - lit) < 1, 'lit again once it closes');

  // A notch above and a gesture bar below: the scene moves inside them, the backdrop goes on.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 48, bottom: 34, left: 0, right: 0 } });
  // Insets change as the phone turns, which resizes the page: here a slightly shorter screen.
  const height = 900;
  await page.setViewportSize({ width: 412, height });
  await h.waitFor(page, async () => (await page.evaluate(() => window.ludo.letterbox())).y !== box.y, 'the scene placed anew');
  box = await page.evaluate(() => window.ludo.letterbox());
  assert.ok(Math.abs(box.y - (48 + (height - 48 - 34 - 960 * box.scale) / 2)) < 0.01, JSON.stringify(box));
  assert.ok(box.y >= 48 && box.y + 960 * box.scale <= height - 34);
  const dice = await h.find(page, 'DiceRoll');
  assert.ok(dice.pageY > 48 && dice.pageY < height - 34);
  await h.tapObject(page, 'DiceRoll');
  await h.waitForState(page, (s) => !s.rollable, 'a roll by touch inside the safe area');
  assert.equal((await barPixels(page)).bars, 0);
  await h.screenshot(page, 'phone-412x915-safe-area');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a landscape phone screen shows the turn-your-phone picture over the game; portrait or a desktop does not', bounded, async (t) => {
  const context = await newContext(t, { ...h.tallPhone, viewport: { width: 915, height: 412 } });
  const page = await h.openGame(context, env.base);
  const covered = () => page.evaluate(() => {
    const top = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
    return window.LudoApp.turnPictureShown() && !!top.closest('#turnPhone');
  });
  assert.equal(await covered(), true, 'the picture covers the game');
  const img = await page.evaluate(() => {
    const i = document.querySelector('#turnPhone img');
    return { loaded: i.complete && i.naturalWidth > 0, alt: i.alt, w: i.getBoundingClientRect().width };
  });
  assert.deepEqual([img.loaded, img.alt], [true, 'Turn your phone upright']);
  assert.ok(img.w > 300, 'large enough to read');
  await h.screenshot(page, 'landscape-turn-your-phone');
  // A tap on the picture presses nothing of the game under it.
  const before = await h.state(page);
  const quit = await h.find(page, 'quit');
  assert.ok(quit.found && quit.shown);
  await page.touchscreen.tap(quit.pageX, quit.pageY);
  await page.waitForTimeout(300);
  assert.deepEqual(await h.state(page), before);

  await page.setViewportSize({ width: 412, height: 915 });
  await h.waitFor(page, async () => !(await covered()), 'the picture to go in portrait');
  await h.screenshot(page, 'landscape-turned-upright');
  await context.close();

  const desktop = await newContext(t, { viewport: { width: 1280, height: 720 } });
  const wide = await h.openGame(desktop, env.base, '', { keepSplash: true });
  assert.equal(await wide.evaluate(() => window.LudoApp.turnPictureShown()), false, 'a desktop window plays letterboxed');
  await desktop.close();
});

test('the screen is kept awake while the board runs, let sleep on the menu, and taken again when the page comes back into view', bounded, async (t) => {
  const context = await newContext(t, h.tallPhone);
  const page = await h.openGame(context, env.base, '?seed=8');
  const awake = () => page.evaluate(() => window.LudoApp.awake());
  await page.waitForTimeout(300);
  assert.equal(await awake(), false, 'not on the menu');
  await h.startComputerMatch(page, 'two_player_AI');
  await h.waitFor(page, awake, 'the wake lock on the board');
  await h.tapObject(page, 'ExitMethod');
  await h.waitForState(page, (s) => s.exitOpen, 'the confirmation');
  assert.equal(await awake(), true, 'still kept on the board\'s confirmation');
  if ((await h.find(page, 'AdClose')).shown) await h.tapObject(page, 'AdClose');
  await h.tapObject(page, 'yesMethod');
  await h.waitForState(page, (s) => s.scene === 'Main Menu', 'the menu');
  await h.waitFor(page, async () => !(await awake()), 'the wake lock let go on the menu');

  // Back on the board, the page goes out of view, as when the phone's screen goes off: the
  // browser lets the lock go by itself, and the page asks again when it is in view once more.
  // (A headless browser's pages are never out of view: its part is played here.)
  await h.startComputerMatch(page, 'two_player_AI');
  await h.waitFor(page, awake, 'the wake lock on the board again');
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    return window.LudoApp.wakeLock.release();
  });
  assert.equal(await awake(), false, 'let go while out of view');
  await page.waitForTimeout(300);
  assert.equal(await awake(), false, 'not asked for while out of view');
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await h.waitFor(page, awake, 'the wake lock taken again in view');
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The game's own records of a push message: its log lines from "Received a new message" on,
// and the events it reported.
// The records of one message's handling: from its first log line to its event, without the
// lines of other work that may fall between them (analytics, house ads, the start's own push
// registration, which a slow page may log after the message came).
function pushRecords(list) {
  const from = list.findIndex((r) => r.kind === 'log' && r.text === 'Received a new message');
  if (from < 0) return [];
  const launched = list.findIndex((r, i) => i > from && r.kind === 'event' && r.name === 'NotificationLaunch');
  const handling = list.slice(from, launched < 0 ? list.length : launched + 1);
  return h.withoutTimes(handling.filter((r) => (r.kind === 'log' && !/^analytics|^house ads|^push: no registration/.test(r.text)) ||
    (r.kind === 'event' && r.name === 'NotificationLaunch')));
}

const message = {
  notification: { title: 'Tonight', body: 'Play a match', android: { channel_id: 'news' } },
  from: 'sender-1',
  link: 'https://example.org/page',
  data: { a: '1', b: '2' },
};

// The same message dropped into the window's (and headless run's) inbox.
function inboxRecords() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-push-'));
  fs.mkdirSync(path.join(dataDir, 'push', 'inbox'), { recursive: true });
  fs.writeFileSync(path.join(dataDir, 'push', 'inbox', 'm.json'), JSON.stringify(message));
  const r = spawnSync(process.env.LUDO_BINARY, ['--headless', '--data-dir', dataDir, '--seed', '1'],
    { input: 'wait 3\n', encoding: 'utf8' });
  fs.rmSync(dataDir, { recursive: true, force: true });
  assert.equal(r.status, 0, r.stderr);
  return pushRecords(r.stdout.split('\n').filter(Boolean).map((l) => JSON.parse(l)));
}

async function workerRegistration(context, page) {
  const cdp = await context.newCDPSession(page);
  const registrations = [];
  cdp.on('ServiceWorker.workerRegistrationUpdated', (e) => registrations.push(...e.registrations));
  await cdp.send('ServiceWorker.enable');
  await h.waitFor(page, async () => registrations.some((r) => !r.isDeleted), 'the worker\'s registration');
  const origin = new URL(page.url()).origin;
  const id = registrations.find((r) => !r.isDeleted).registrationId;
  return (data) => cdp.send('ServiceWorker.deliverPushMessage', { origin, registrationId: id, data });
}

test('a push message to the open game is handled as the window\'s inbox handles it; a bad one is one line', bounded, async (t) => {
  const context = await newContext(t, h.tallPhone);
  const page = await h.openGame(context, env.base, '?transcript=1&seed=9');
  await waitForWorker(page);
  const deliver = await workerRegistration(context, page);
  await deliver(JSON.stringify(message));
  await h.waitFor(page, async () => pushRecords(await h.records(page)).some((r) => r.includes('NotificationLaunch')),
    'the message to be handled');
  const got = pushRecords(await h.records(page));
  assert.deepEqual(got, inboxRecords());
  assert.equal(got[got.length - 1], JSON.stringify({ kind: 'event', name: 'NotificationLaunch', params: [['a', '1'], ['b', '2']] }));
  assert.equal(got[0], JSON.stringify({ kind: 'log', text: 'Received a new message' }));

  const cases = [
    ['not json', 'not valid JSON'],
    ['[1, 2]', 'not a JSON object'],
    ['{"data": {"a": 1}}', "the value of data key 'a' is not a text"],
    ['{"notification": "Tonight"}', "'notification' is not an object"],
  ];
  for (const [text, why] of cases) {
    const before = (await h.records(page)).length;
    await deliver(text);
    const line = `push: dropped a message that is not a push message: ${why}`;
    await h.waitFor(page, async () => (await h.records(page)).some((r) => r.kind === 'log' && r.text === line), line);
    await h.waitGameTime(page, 1.2);
    const after = (await h.records(page)).slice(before).filter((r) => r.kind === 'log' && /message/i.test(r.text));
    assert.deepEqual(after.map((r) => r.text), [line], `one line for ${text}`);
  }
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the registration token is the browser\'s push subscription, made with the configured server key', bounded, async (t) => {
  const context = await newContext(t, h.tallPhone);
  await h.standInPushService(context);
  const page = await h.openGame(context, env.base, '?transcript=1');
  await h.waitFor(page, async () => (await h.records(page)).some((r) => r.kind === 'log' && r.text === 'Received Registration Token'),
    'the token handler');
  const { key, userVisibleOnly } = await page.evaluate(() => window.subscribedWith);
  const config = JSON.parse(fs.readFileSync(path.join(__dirname, '../../assets/config/services.json'), 'utf8'));
  assert.deepEqual(Buffer.from(key).toString('base64url'), config.push.applicationServerKey);
  assert.equal(key.length, 65);
  assert.equal(userVisibleOnly, true, 'every message is one the player sees');
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('ludo.pushTopics'))), ['Ludo']);
  const logs = (await h.records(page)).filter((r) => r.kind === 'log').map((r) => r.text);
  assert.ok(!logs.some((l) => l.includes('device-1')), 'the token is never written to the log');
  await context.close();

  // Notifications refused: no token, and the log says why.
  const refused = await newContext(t, h.tallPhone);
  const other = await h.openGame(refused, env.base, '?transcript=1');
  await h.waitFor(other, async () => (await h.records(other)).some((r) => r.kind === 'log' && /^push: no registration token: notifications are not allowed/.test(r.text)),
    'the line saying why there is no token');
  await refused.close();
});
