// What only the browser's own user interface does, in a headed Chromium on a private X display
// as a phone (412 x 915, pixel ratio 2.625, touch): real back presses (Alt+Left, sent with
// xdotool, and the tab's back button) in a tab and in the installed app's window, a push message to the closed game shown as a notification whose click opens
// it, and the store link and quitting in the installed window.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./support');

let env;
before(async () => { env = await h.startHeaded(); });
after(async () => { await env.close(); });

const events = async (page, name) =>
  (await h.records(page)).filter((r) => r.kind === 'event' && r.name === name).length;

// The browser's back, pressed for real: its shortcut (Alt+Left) in the window of that title, or
// the back button of a tab's toolbar, at the top left of the window.
const shortcut = (title) => () => env.back(title);
const toolbarButton = () => env.click(23, 63);

// One press, and a moment for the game to answer it; the state after it.
async function back(page, press) {
  press();
  await page.waitForTimeout(600);
  return h.state(page);
}

async function openInTab(query) {
  const page = env.context.pages()[0] || await env.context.newPage();
  // A page before the game, which back on the menu's first screen returns to.
  await page.goto(env.base + 'icons/icon-192.png');
  page.consoleLines = [];
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(env.base + 'index.html' + query);
  await page.waitForFunction(() => window.ludo && window.ludo.ready, null, { timeout: 30000 });
  await h.tapObject(page, 'AdSplash');
  await h.waitFor(page, async () => !(await h.find(page, 'AdSplash')).shown, 'the splash to go');
  return page;
}

// Real back presses through a match and the menu: each press is one back key, the page never
// left while the board runs, and back on the menu's first screen leaves the game. `ui` is the
// press through the window's own controls, `key` the shortcut.
async function backThroughTheGame(page, { ui, key, shot }, leaves) {
  // The menu's second screen: back is the menu's own back.
  await h.tapObject(page, 'vsAISelect');
  await h.waitForState(page, (s) => s.screen === 'computer', 'the computer screen');
  let s = await back(page, ui);
  assert.equal(s.screen, 'first', 'back from the computer screen to the first');
  assert.equal(await events(page, 'BackButtonHit'), 1);

  await h.tapObject(page, 'vsFriendsSelect');
  await h.waitForState(page, (x) => x.screen === 'friends', 'the friends screen');
  s = await back(page, key);
  assert.equal(s.screen, 'first', 'back from the friends screen to the first');

  await h.startComputerMatch(page);
  await h.waitGameTime(page, 1);  // an interstitial is loaded by now
  const pressesBefore = await events(page, 'AdBackPress');

  // In the match: the confirmation, with an interstitial over it.
  s = await back(page, ui);
  assert.equal(s.scene, 'Ludo');
  assert.equal(s.exitOpen, true, 'back in the match opens the exit confirmation');
  assert.equal((await h.find(page, 'AdClose')).shown, true, 'an interstitial over it');
  await h.screenshot(page, `back-${shot}-interstitial`);
  // On the interstitial: back closes it, the confirmation stays.
  s = await back(page, key);
  assert.equal((await h.find(page, 'AdClose')).shown, false, 'back closes the interstitial');
  assert.deepEqual([s.scene, s.exitOpen], ['Ludo', true]);
  // On the confirmation: back is the game's, which has nothing for it there; the page stays.
  s = await back(page, ui);
  assert.deepEqual([s.scene, s.exitOpen], ['Ludo', true], 'still on the confirmation');
  await h.screenshot(page, `back-${shot}-confirmation`);
  await h.tapObject(page, 'noMethod');
  await h.waitForState(page, (x) => !x.exitOpen, 'back in the match');
  assert.equal(await events(page, 'AdBackPress') - pressesBefore, 3, 'three presses, three back keys');
  assert.equal(await events(page, 'Exit_From_InGame_Appear'), 1);
  assert.ok(page.url().includes('index.html'), 'the board never left the page');

  // Two presses at once, as an impatient player gives them: two back keys, still in the game.
  key();
  key();
  await page.waitForTimeout(800);
  assert.equal(await events(page, 'AdBackPress') - pressesBefore, 5);
  s = await h.state(page);
  assert.deepEqual([s.scene, s.exitOpen], ['Ludo', true]);
  // A double click on the back button, quicker than the page can put its entry back: still in
  // the match, the browser having asked before leaving it (and the question answered "stay").
  const asked = [];
  const onDialog = (d) => { asked.push(d.type()); d.dismiss(); };
  page.on('dialog', onDialog);
  ui();
  await page.waitForTimeout(120);
  ui();
  await page.waitForTimeout(1000);
  page.off('dialog', onDialog);
  assert.ok(page.url().includes('index.html'), 'still on the game\'s page');
  s = await h.state(page);
  assert.equal(s.scene, 'Ludo', 'still in the match');
  assert.ok(asked.every((t) => t === 'beforeunload'), JSON.stringify(asked));
  assert.ok(await events(page, 'AdBackPress') - pressesBefore >= 6, 'at least the first click was a back key');
  if ((await h.find(page, 'AdClose')).shown) await h.tapObject(page, 'AdClose');
  await h.tapObject(page, 'yesMethod');
  await h.waitForState(page, (x) => x.scene === 'Main Menu' && x.screen === 'first', 'the menu');
  await page.waitForTimeout(300);
  assert.ok(page.url().includes('index.html'));
  assert.deepEqual(page.errors, []);

  // The menu's first screen: back leaves the game, as an app does.
  ui();
  await leaves();
}

test('real back presses in a tab: menu screens, the match, its confirmation and interstitial; the first screen leaves', async () => {
  const page = await openInTab('?transcript=1&seed=3');
  await backThroughTheGame(page, { ui: toolbarButton, key: shortcut('Ludo - Chromium'), shot: 'tab' }, async () => {
    await page.waitForURL(/icon-192\.png$/, { timeout: 10000 });
  });
  // Forward comes back to a fresh game, whose back works as before.
  await page.goForward();
  await page.waitForFunction(() => window.ludo && window.ludo.ready, null, { timeout: 30000 });
  assert.equal((await h.state(page)).scene, 'Main Menu');
});

// The game as installed: Chromium's own install and launch, in a window of its own.
async function installAndLaunch() {
  // From a page that is still, as the browser's own install button is used.
  const page = await env.context.newPage();
  await page.goto(env.base);
  await page.waitForFunction(() => window.ludo && window.ludo.ready, null, { timeout: 30000 });
  await page.waitForTimeout(1000);
  const cdp = await env.context.newCDPSession(page);
  const manifestId = env.base;
  await cdp.send('PWA.install', { manifestId });
  await cdp.send('PWA.changeAppUserSettings', { manifestId, displayMode: 'standalone' });
  const launched = env.context.waitForEvent('page');
  await cdp.send('PWA.launch', { manifestId });
  const app = await launched;
  app.errors = [];
  app.on('pageerror', (e) => app.errors.push(e.message));
  await app.waitForFunction(() => window.ludo && window.ludo.ready, null, { timeout: 30000 });
  assert.equal(await app.evaluate(() => matchMedia('(display-mode: standalone)').matches), true, 'its own window');
  await page.close();
  return app;
}

test('in the installed app\'s window: real back presses, the store link outside it, and quitting', async () => {
  let app = await installAndLaunch();
  // The address with the test's records: the app's own start, then the same page with them.
  await app.goto(env.base + 'index.html?transcript=1&seed=3');
  await app.waitForFunction(() => window.ludo && window.ludo.ready, null, { timeout: 30000 });
  await h.tapObject(app, 'AdSplash');
  await h.waitFor(app, async () => !(await h.find(app, 'AdSplash')).shown, 'the splash to go');
  // The app's window is titled with the app's name alone; the tab's has " - Chromium" after it.
  const title = 'Ludo';
  // The app's window has no back button of its own: the shortcut is its back.
  await backThroughTheGame(app, { ui: shortcut(title), key: shortcut(title), shot: 'app' }, async () => {
    // In the app's window the page before it is the app's own start.
    await app.waitForURL((u) => !u.search.includes('transcript'), { timeout: 10000 });
  });
  await app.close();

  // The store page opens in the browser, outside the app's window.
  app = await installAndLaunch();
  await h.tapObject(app, 'AdSplash');
  await env.context.route(/^https:\/\/play\.google\.com\//, (route) =>
    route.fulfill({ contentType: 'text/html', body: '<title>Store</title>store' }));
  const opened = env.context.waitForEvent('page');
  await h.tapObject(app, 'MorePlaystoreApps');
  const store = await opened;
  await store.waitForLoadState();
  assert.match(store.url(), /^https:\/\/play\.google\.com\/store\/apps\/dev\?id=/);
  assert.equal(await store.evaluate(() => matchMedia('(display-mode: browser)').matches), true,
    'the store page is in the browser, not in the app');
  assert.equal(app.isClosed(), false);
  await store.close();

  // Quitting from the menu closes the app's window.
  assert.equal(await app.evaluate(() => history.length), 1, 'nothing added to the app window\'s history on the first screen');
  const closed = app.waitForEvent('close', { timeout: 10000 });
  await h.tapObject(app, 'quit');
  await closed;
  for (let i = 0; i < 30 && env.windows().some((w) => w.name === 'Ludo'); ++i) await new Promise((r) => setTimeout(r, 100));
  assert.ok(!env.windows().some((w) => w.name === 'Ludo'), `no app window left (${JSON.stringify(env.windows())})`);
});

test('a push message to the closed game is a notification; its click opens the game, which reports it', async () => {
  await env.context.grantPermissions(['notifications'], { origin: env.base.replace(/\/$/, '') });
  const page = await openInTab('');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
  const cdp = await env.context.newCDPSession(page);
  const registrations = [];
  cdp.on('ServiceWorker.workerRegistrationUpdated', (e) => registrations.push(...e.registrations));
  await cdp.send('ServiceWorker.enable');
  await h.waitFor(page, async () => registrations.some((r) => !r.isDeleted), 'the registration');
  const registrationId = registrations.find((r) => !r.isDeleted).registrationId;
  // The game is closed: no page of it is open.
  for (const p of env.context.pages()) if (p !== page) await p.close();
  await page.goto(env.base + 'icons/icon-192.png');

  const message = { notification: { title: 'Tonight', body: 'Play a match' }, data: { a: '1', b: '2' } };
  await cdp.send('ServiceWorker.deliverPushMessage', {
    origin: env.base.replace(/\/$/, ''), registrationId, data: JSON.stringify(message) });
  // Chromium's notification pop-up, at the foot of the screen's right-hand side.
  await page.waitForTimeout(1500);
  env.screen('push-notification');
  const opened = env.context.waitForEvent('page', { timeout: 15000 });
  env.click(1100, 960);
  const game = await opened;
  game.consoleLines = [];
  game.on('console', (m) => game.consoleLines.push(m.text()));
  await game.waitForFunction(() => window.ludo && window.ludo.ready, null, { timeout: 30000 });
  await h.waitFor(game, async () => game.consoleLines.some((l) => l.startsWith('analytics: ') && l.includes('"NotificationLaunch"')),
    'NotificationLaunch reported', 15000);
  const launch = game.consoleLines.find((l) => l.includes('"NotificationLaunch"'));
  assert.match(launch, /"a"/);
  assert.match(launch, /"b"/);
  for (const line of ['Received a new message', 'title: Tonight', 'body: Play a match', 'data:', '  a: 1', '  b: 2'])
    assert.ok(game.consoleLines.includes(line), `the log has "${line}" (${JSON.stringify(game.consoleLines)})`);
  await h.screenshot(game, 'push-opened-game');
  await game.close();
});
