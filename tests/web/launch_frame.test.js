// The page's own first frame, painted while the program still downloads and starts: on a screen
// that draws the scene at its pictures' own scale it shows the studio's splash at once, and the
// game's first frame, when it comes, changes not one pixel of it. Elsewhere the page waits for
// the game's frame as before.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./support');

let env;
before(async () => { env = await h.startBrowser(); });
after(async () => { await env.close(); });

// A page whose program is held back until `release()`: what shows before the game runs can be
// looked at.
async function openHeldBack(context, query = '') {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await context.route(/index\.wasm$/, async (route) => {
    await held;
    await route.continue();
  });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(env.base + 'index.html' + query, { waitUntil: 'domcontentloaded' });
  return { page, release };
}

const painted = (page) => page.evaluate(() => !!(window.LudoLaunch && LudoLaunch.painted));

for (const [name, device] of [['a 412 x 915 phone at 2.625', h.tallPhone], ['a 540 x 960 phone at 2', h.phone]]) {
  test(`on ${name} the splash shows before the program runs, and the game's first frame is the same picture`, async () => {
    const context = await env.browser.newContext(device);
    // In what order the page's files were asked for and came: the first frame's pictures
    // have the connection to themselves, the program's files are asked for after them.
    const events = [];
    const file = (r) => new URL(r.url()).pathname.split('/').pop();
    context.on('request', (r) => events.push('asked ' + file(r)));
    context.on('requestfinished', (r) => events.push('came ' + file(r)));
    try {
      const { page, release } = await openHeldBack(context, '?seed=1');
      await h.waitFor(page, () => painted(page), 'the page to paint its first frame');
      assert.equal(await page.evaluate(() => !!(window.ludo && window.ludo.ready)), false, 'the game has not drawn yet');
      assert.equal(await page.evaluate(() => document.getElementById('message').textContent), '', 'no loading note over it');
      const before = await page.screenshot();
      release();
      await page.waitForFunction(() => window.ludo && window.ludo.ready, null, { timeout: 30000 });
      assert.ok((await h.find(page, 'AdSplash')).shown, 'the game shows its splash');
      const after = await page.screenshot();
      const tag = device.deviceScaleFactor.toString().replace('.', '_');
      if (!before.equals(after)) {
        fs.writeFileSync(path.join(h.screensDir, `launch-${tag}-page.png`), before);
        fs.writeFileSync(path.join(h.screensDir, `launch-${tag}-game.png`), after);
      }
      assert.ok(before.equals(after), `the page's first frame and the game's are the same pixels (both kept in ${h.screensDir})`);
      const pictures = Math.max(events.indexOf('came splash.png'), events.indexOf('came menu_background.png'));
      for (const program of ['index.js', 'index.wasm', 'index.data'])
        assert.ok(events.indexOf('asked ' + program) > pictures, `${program} asked for after the pictures came: ${events.join(', ')}`);
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
    }
  });
}

// Where the scene is drawn at another scale, or the address asks for another first scene, the
// page paints nothing of its own, and the game starts as before.
for (const [name, device, query] of [
  ['a desktop window of 1280 x 720', { viewport: { width: 1280, height: 720 } }, '?seed=1'],
  ['an address asking for another scene', h.tallPhone, '?scene=Runtime%20Demo'],
]) {
  test(`for ${name} the page waits for the game's own first frame`, async () => {
    const context = await env.browser.newContext(device);
    try {
      const { page, release } = await openHeldBack(context, query);
      // The splash's pictures have come and been decoded by now, had they been wanted.
      await page.waitForFunction(() => window.LudoLaunch && !LudoLaunch.pending, null, { timeout: 30000 });
      assert.equal(await painted(page), false);
      release();
      await page.waitForFunction(() => window.ludo && window.ludo.ready, null, { timeout: 30000 });
      assert.equal(await painted(page), false);
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
    }
  });
}

// A first-scene picture whose first fetch gets no answer, or comes back as bytes no decoder
// reads (a busy phone, a dropped connection), is fetched again: the game still starts, and its
// menu shows over its backdrop.
for (const [picture, failure, fail] of [
  ['sprites/menu_background', 'gets no answer', (route) => route.abort('failed')],
  ['ads/splash', 'comes back broken',
    (route) => route.fulfill({ status: 200, contentType: 'image/png', body: 'not a picture' })],
]) {
  test(`when ${picture}'s first fetch ${failure}, it is fetched again and the game starts`, async () => {
    const context = await env.browser.newContext(h.tallPhone);
    try {
      let failed = 0;
      await context.route(new RegExp(picture.replace('/', '\\/') + '\\.png$'), (route) => {
        if (failed++ === 0) return fail(route);
        return route.continue();
      });
      const page = await h.openGame(context, env.base, '?seed=1');
      assert.equal((await h.state(page)).scene, 'Main Menu');
      await h.waitFor(page, async () => (await page.evaluate(() => window.ludo.pictures()))
        .some((p) => p.startsWith(picture + ' ') && !p.endsWith(' early')), `${picture} decoded`);
      assert.ok(failed >= 2, 'the picture was fetched again');
      assert.equal(await page.evaluate(() => document.getElementById('message').textContent), '');
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
    }
  });
}
