// The web backend on the runtime's own demonstration scene: drawing at the phone's density,
// taps by touch (once each, never in the letterbox, one for two fingers), the settings store in
// local storage, a refused address, and the same events as the headless run.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./support');

const demo = '?scene=Runtime%20Demo&transcript=1';
let env;
before(async () => { env = await h.startBrowser(); });
after(async () => { await env.close(); });

const logs = async (page) => (await h.records(page)).filter((r) => r.kind === 'log').map((r) => r.text);
const launches = async (page) => (await logs(page)).filter((t) => t.startsWith('demo: launch')).length;
const waitForLog = (page, text) => h.waitFor(page, async () => (await logs(page)).includes(text), `log "${text}"`);

test('draws at the phone\'s pixel density and a tap launches the ball', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await h.openGame(context, env.base, demo + '&seed=2');
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  assert.deepEqual(canvas, [1080, 1920], 'the canvas has a device pixel for every device pixel');
  await waitForLog(page, 'demo: 1');
  await h.tapObject(page, 'Launch');
  await waitForLog(page, 'demo: Ball touches Gate B');
  const r = await h.records(page);
  assert.ok(r.some((x) => x.kind === 'sound' && x.cue === 'dice'), 'the tap played the cue');
  assert.equal(await launches(page), 1);
  assert.equal(await page.evaluate(() => window.ludo.audioState()), 'running', 'the tap woke the sound');
  await h.screenshot(page, 'demo-flying');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('taps in the letterbox or in a gap press nothing; two fingers press once', async () => {
  // A tall phone at three device pixels a point: bars above and below the scene.
  const context = await env.browser.newContext({ ...h.phone, viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
  const page = await h.openGame(context, env.base, demo + '&seed=3');
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  assert.deepEqual(canvas, [1170, 2532]);
  const box = await page.evaluate(() => window.ludo.letterbox());
  assert.ok(box.y > 50, `the scene is letterboxed (${JSON.stringify(box)})`);
  await waitForLog(page, 'demo: 1');
  const launch = await h.find(page, 'Launch');
  await page.touchscreen.tap(launch.pageX, box.y + 960 * box.scale + 20);  // the bar under it
  await page.touchscreen.tap(launch.pageX, box.y / 2);                      // the bar above
  await page.touchscreen.tap(launch.pageX, launch.pageY - 40 * box.scale);   // above the button
  await page.waitForTimeout(300);
  assert.equal(await launches(page), 0, 'no tap outside the button launched');
  await h.screenshot(page, 'demo-letterboxed');

  await h.twoFingerTap(page, { x: launch.pageX - 30, y: launch.pageY }, { x: launch.pageX + 30, y: launch.pageY });
  await page.waitForTimeout(300);
  assert.equal(await launches(page), 1, 'two fingers at once launched once');
  await context.close();
});

test('the settings store lives in local storage across page loads', async () => {
  const context = await env.browser.newContext(h.phone);
  let page = await h.openGame(context, env.base, demo);
  await waitForLog(page, 'demo: run 1 on this data folder');
  await page.close();
  page = await h.openGame(context, env.base, demo);
  await waitForLog(page, 'demo: run 2 on this data folder');
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('ludo.settings')));
  assert.equal(stored.DemoRuns, '2');
  await context.close();
});

test('a write that local storage refuses is reported once and the game plays on', async () => {
  const context = await env.browser.newContext(h.phone);
  await context.addInitScript(() => {
    Storage.prototype.setItem = function () {
      throw new DOMException('the quota has been exceeded', 'QuotaExceededError');
    };
  });
  const page = await h.openGame(context, env.base, demo);
  await waitForLog(page, 'demo: 1');
  const reports = (await logs(page)).filter((t) => t.startsWith('settings: could not save'));
  assert.equal(reports.length, 1, JSON.stringify(await logs(page)));
  assert.match(reports[0], /QuotaExceededError/);
  assert.ok(page.consoleLines.some((l) => l.startsWith('settings: could not save')), 'the console has it too');
  await context.close();
});

test('an address with a bad die list is refused with a message', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await context.newPage();
  await page.goto(env.base + 'index.html?dice=6,9');
  await h.waitFor(page, async () => (await page.textContent('#message')).includes('refused'), 'the message');
  assert.equal(await page.textContent('#message'), "This address is refused: dice: '9' is not a die value from 1 to 6");
  await context.close();
});

test('the same seed and taps give the same events as the headless run', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await h.openGame(context, env.base, demo + '&seed=11');
  await waitForLog(page, 'demo: 1');
  await h.tapObject(page, 'Launch');
  await h.waitFor(page, async () => (await logs(page)).filter((t) => t === 'demo: arrived').length >= 3, 'three flights', 60000);
  const browser = h.withoutTimes(await h.records(page));
  const headless = h.withoutTimes(h.headless(['--seed', '11', '--scene', 'Runtime Demo'], 'wait 1.2\ntap Launch\nwait 30\n'));
  assert.ok(browser.length > 12, browser.join('\n'));
  assert.deepEqual(browser, headless.slice(0, browser.length));
  await context.close();
});
