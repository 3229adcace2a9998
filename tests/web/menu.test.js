// The menu in a phone's browser: its screens by touch, the level remembered by the next page
// load, the back key from Escape and from the browser's back navigation, taps in the gaps, and
// the quit button.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./support');

let env;
before(async () => { env = await h.startBrowser(); });
after(async () => { await env.close(); });

const events = async (page) => (await h.records(page)).filter((r) => r.kind === 'event').map((r) => r.name);

test('the menu by touch; the next page load finds the chosen level remembered', async () => {
  const context = await env.browser.newContext(h.phone);
  let page = await h.openGame(context, env.base, '?transcript=1', { keepSplash: true });
  await h.screenshot(page, 'splash');
  await h.tapSplashAway(page);
  let s = await h.state(page);
  assert.equal(s.scene, 'Main Menu');
  assert.equal(s.screen, 'first');
  assert.equal(s.levelSelected, 'easy', 'easy when nothing is remembered');
  await h.screenshot(page, 'menu-first');
  await h.tapObject(page, 'vsAISelect');
  await h.waitForState(page, (x) => x.screen === 'computer', 'the computer screen');
  await h.tapObject(page, 'AIHardSelect');
  s = await h.waitForState(page, (x) => x.levelSelected === 'hard', 'hard selected');
  assert.equal(s.AILevel, 10);
  await h.screenshot(page, 'menu-computer-hard');
  assert.ok((await h.records(page)).some((r) => r.kind === 'sound' && r.cue === 'button'), 'the button cue played');
  await page.close();

  page = await h.openGame(context, env.base, '?transcript=1');
  s = await h.state(page);
  assert.equal(s.levelSelected, 'hard');
  assert.equal(s.AILevel, 10);
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('ludo.settings'))).AILevel, 'hard');
  await context.close();
});

test('Escape and the browser\'s back navigation are the back key', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await h.openGame(context, env.base, '?transcript=1');
  const url = page.url();
  await h.tapObject(page, 'vsFriendsSelect');
  await h.waitForState(page, (x) => x.screen === 'friends', 'the friends screen');
  await page.keyboard.press('Escape');
  await h.waitForState(page, (x) => x.screen === 'first', 'back to the first screen by Escape');
  for (let i = 0; i < 2; ++i) {
    await h.tapObject(page, 'vsAISelect');
    await h.waitForState(page, (x) => x.screen === 'computer', 'the computer screen');
    await page.goBack();
    await h.waitForState(page, (x) => x.screen === 'first', `back to the first screen by the browser (${i + 1})`);
    assert.equal(page.url(), url, 'the page stays');
  }
  assert.equal((await events(page)).filter((e) => e === 'BackButtonHit').length, 3);
  await context.close();
});

test('a back pressed before the next frame after a tap goes back in the game, not off the page', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await h.openGame(context, env.base);
  const url = page.url();
  // No frame runs from here until after the back press, as on a phone busy with other work.
  await page.evaluate(() => {
    window.heldFrames = [];
    window.pageFrame = window.requestAnimationFrame;
    window.requestAnimationFrame = (f) => window.heldFrames.push(f);
  });
  await h.tapObject(page, 'vsAISelect');
  assert.equal((await h.state(page)).screen, 'computer', 'the tap was handled as it came');
  await page.goBack();
  await page.evaluate(() => {
    window.requestAnimationFrame = window.pageFrame;
    window.heldFrames.forEach((f) => window.requestAnimationFrame(f));
  });
  await h.waitForState(page, (x) => x.screen === 'first', 'back to the first screen');
  assert.equal(page.url(), url, 'the page stays');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('taps in the gaps between buttons press nothing', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await h.openGame(context, env.base, '?transcript=1');
  await h.tapObject(page, 'vsAISelect');
  await h.waitForState(page, (x) => x.screen === 'computer', 'the computer screen');
  const before = await h.state(page);
  const count = (await events(page)).length;
  const box = await page.evaluate(() => window.ludo.letterbox());
  const between = async (upper, lower) => {
    const a = await h.find(page, upper), b = await h.find(page, lower);
    return { x: (a.pageX + b.pageX) / 2, y: (a.pageY + a.h / 2 * box.scale + b.pageY - b.h / 2 * box.scale) / 2 };
  };
  const gaps = [
    await between('two_player_AI', 'three_player_AI'),
    await between('three_player_AI', 'four_player_AI'),
  ];
  const easy = await h.find(page, 'AIEasySelect'), medium = await h.find(page, 'AIMediumSelect');
  gaps.push({ x: (easy.pageX + easy.w / 2 * box.scale + medium.pageX - medium.w / 2 * box.scale) / 2, y: easy.pageY });
  for (const g of gaps) await page.touchscreen.tap(g.x, g.y);
  await page.waitForTimeout(300);
  assert.deepEqual(await h.state(page), before);
  assert.equal((await events(page)).length, count, 'no button reported anything');
  await context.close();
});

test('the quit button leaves the game as a phone leaves an app: back to the page before it', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await context.newPage();
  page.consoleLines = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  await page.goto(env.base + 'index.html?before');
  await page.waitForFunction(() => window.ludo && window.ludo.ready);
  await page.goto(env.base + 'index.html?transcript=1');
  await page.waitForFunction(() => window.ludo && window.ludo.ready);
  // The splash goes by itself.
  await h.waitFor(page, async () => !(await h.find(page, 'AdSplash')).shown, 'the splash to go', 10000);
  // Held a while before it lifts, as a slow finger does: the page has gone back to sleep by
  // then, and the quit is pressed outside any frame. It is also the page's first tap, at which
  // it asks for the notification permission.
  const quit = await h.find(page, 'quit');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: quit.pageX, y: quit.pageY }] });
  await page.waitForTimeout(700);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await h.waitFor(page, async () => page.consoleLines.some((l) => l.startsWith('analytics: {"name":"Game_Quit"')),
    'the quit to be reported', 10000);
  await h.waitFor(page, async () => page.url().endsWith('?before'), 'the page before the game', 10000);
  await context.close();
});

test('the store link opens in a new tab and the game stays', async () => {
  const context = await env.browser.newContext(h.phone);
  // Nothing leaves this machine: every address outside the test's server gets a stand-in page.
  await context.route((url) => !url.href.startsWith(env.base), (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<title>store</title>' }));
  const page = await h.openGame(context, env.base, '?transcript=1');
  const [tab] = await Promise.all([context.waitForEvent('page'), h.tapObject(page, 'MorePlaystoreApps')]);
  const opened = (await h.records(page)).filter((r) => r.kind === 'open').map((r) => r.url);
  assert.equal(opened.length, 1);
  assert.match(opened[0], /^https:\/\//);
  await tab.waitForLoadState();
  assert.equal(tab.url(), opened[0]);
  assert.equal((await h.state(page)).scene, 'Main Menu', 'the game is still there');
  assert.deepEqual(page.errors, []);
  await context.close();
});
