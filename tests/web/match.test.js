// A match in a phone's browser: into a four-player match against the computer by touch, a roll,
// a pawn chosen from several, the computer sides playing on by themselves, taps that must press
// nothing, two fingers at once, and the same seeded match as the headless run.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./support');

let env;
before(async () => { env = await h.startBrowser(); });
after(async () => { await env.close(); });

const sides = ['RED', 'BLUE', 'GREEN', 'YELLOW'];
const out = (s, side) => s.steps[side].filter((n) => n > 0).length;

test('a four-player match against the computer by touch, and the level remembered', async () => {
  const context = await env.browser.newContext(h.phone);
  // Red: a 6 (four pawns may leave), then a 3; each computer side a 6 and another roll.
  let page = await h.openGame(context, env.base, '?transcript=1&seed=1&dice=6,3,6,2,6,4,6,5');
  let s = await h.startComputerMatch(page, 'four_player_AI', 'AIHardSelect');
  assert.equal(s.playerTurn, 'RED');
  assert.deepEqual(s.highlighted, []);
  await h.screenshot(page, 'match-start');

  await h.tapObject(page, 'DiceRoll');
  s = await h.waitForState(page, (x) => x.highlighted.length > 0, 'pawns offered');
  assert.equal(s.dice, 6);
  assert.deepEqual(s.highlighted, ['RED PLAYER I', 'RED PLAYER II', 'RED PLAYER III', 'RED PLAYER IV']);
  await h.screenshot(page, 'match-choose-a-pawn');

  await h.tapObject(page, 'RED PLAYER II');
  s = await h.waitForState(page, (x) => x.rollable && x.steps.RED[1] === 1, 'red out, and another roll for the 6');
  assert.deepEqual(s.steps.RED, [0, 1, 0, 0]);
  assert.equal(s.playerTurn, 'RED');

  // A 3 with one pawn out: it moves by itself, and the computer sides take their turns.
  await h.tapObject(page, 'DiceRoll');
  s = await h.waitForState(page, (x) => x.steps.RED[1] === 4, 'the one pawn out moved by 3');
  s = await h.waitForState(page, (x) => x.playerTurn === 'RED' && x.rollable && ['BLUE', 'GREEN', 'YELLOW'].every((c) => out(x, c) === 1),
    'every computer side to bring a pawn out and red to roll again', 60000);
  assert.deepEqual(s.steps.BLUE.filter((n) => n > 0), [3]);
  assert.deepEqual(s.steps.GREEN.filter((n) => n > 0), [5]);
  assert.deepEqual(s.steps.YELLOW.filter((n) => n > 0), [6]);
  await h.screenshot(page, 'match-computers-played');

  // The turns went round in order, the computer's without a tap.
  const turns = [];
  for (const r of await h.records(page))
    if (r.kind === 'sound' && r.cue === 'dice') turns.push(r);
  assert.equal(turns.length, 8, 'eight rolls: two each');
  assert.deepEqual(page.errors, []);
  await page.close();

  page = await h.openGame(context, env.base, '?transcript=1');
  s = await h.state(page);
  assert.equal(s.levelSelected, 'hard', 'the next page load remembers the level');
  await context.close();
});

test('taps beside the pawns, outside the board or in the letterbox press nothing; two fingers move one pawn', async () => {
  const context = await env.browser.newContext({ ...h.phone, viewport: { width: 390, height: 844 } });
  const page = await h.openGame(context, env.base, '?transcript=1&seed=2&dice=6,2');
  await h.startComputerMatch(page);
  await h.tapObject(page, 'DiceRoll');
  const offered = await h.waitForState(page, (x) => x.highlighted.length === 4, 'four pawns offered');
  const box = await page.evaluate(() => window.ludo.letterbox());
  const at = (x, y) => ({ x: box.x + x * box.scale, y: box.y + y * box.scale });
  const a = await h.find(page, 'RED PLAYER I'), b = await h.find(page, 'RED PLAYER II');
  const misses = [
    at((a.x + b.x) / 2, (a.y + b.y) / 2),  // between two offered pawns
    at(270, 480),                          // the middle of the board
    at(270, 150),                          // above the board
    { x: box.x + 270 * box.scale, y: box.y / 2 },                      // the bar above
    { x: box.x + 270 * box.scale, y: box.y + 960 * box.scale + 10 },   // the bar below
  ];
  for (const p of misses) await page.touchscreen.tap(p.x, p.y);
  await page.waitForTimeout(500);
  assert.deepEqual(await h.state(page), offered, 'nothing moved');

  await h.twoFingerTap(page, { x: a.pageX, y: a.pageY }, { x: b.pageX, y: b.pageY });
  const s = await h.waitForState(page, (x) => x.highlighted.length === 0 && x.rollable, 'the move and another roll');
  assert.deepEqual(s.steps.RED, [1, 0, 0, 0], 'the first finger\'s pawn moved, once');
  assert.equal((await h.records(page)).filter((r) => r.kind === 'sound' && r.cue === 'player').length, 1);
  await h.screenshot(page, 'match-letterboxed');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the same seeded match gives the same events and moves as the headless run', async () => {
  const context = await env.browser.newContext(h.phone);
  // The registration token comes from the browser's push subscription, stood in for here.
  await h.standInPushService(context);
  const page = await h.openGame(context, env.base, '?transcript=1&seed=7&dice=6,6,3&autoplay', { keepSplash: true });
  // Taps at the same points of the game as the headless script's, by touch: the splash while it
  // is up (it goes by itself after 2 s), then the menu while it waits.
  await page.waitForTimeout(500);
  await h.tapObject(page, 'AdSplash');
  await page.waitForTimeout(1000);
  await h.tapObject(page, 'vsAISelect');
  await page.waitForTimeout(1000);
  await h.tapObject(page, 'four_player_AI');
  // Every position the pawns pass through, as the page shows them (a move or a capture changes
  // them at least half a second after the one before).
  const positions = [];
  const rolls = async () => (await h.records(page)).filter((r) => r.kind === 'sound' && r.cue === 'dice').length;
  const end = Date.now() + 120000;
  while ((await rolls()) < 20 && Date.now() < end) {
    const s = await h.state(page);
    const p = s.scene === 'Ludo' ? JSON.stringify(s.steps) : null;
    if (p && p !== positions[positions.length - 1]) positions.push(p);
    await page.waitForTimeout(40);
  }
  assert.ok((await rolls()) >= 20, 'twenty rolls in two minutes');
  const browser = h.withoutTimes(await h.records(page));

  let script = 'wait 1\ntap AdSplash\nwait 1\ntap vsAISelect\nwait 1\ntap four_player_AI\n';
  for (let i = 0; i < 3000; ++i) script += 'wait 0.05\nstate\n';
  const run = h.headless(['--seed', '7', '--dice', '6,6,3', '--autoplay'], script);
  const headless = h.withoutTimes(run, ['scene', 'log', 'event', 'sound', 'ad', 'open', 'quit']);
  const headlessPositions = [];
  for (const r of run) {
    const p = r.kind === 'state' && r.scene === 'Ludo' ? JSON.stringify(r.steps) : null;
    if (p && p !== headlessPositions[headlessPositions.length - 1]) headlessPositions.push(p);
  }

  // The registration token comes when the browser's push subscription answers, at a moment of
  // real time that the game's clock does not fix: it is in both, wherever it falls.
  const isToken = (r) => r.includes('Registration Token');
  assert.equal(browser.filter(isToken).length, 1, 'the browser got its registration token');
  assert.deepEqual(browser.filter(isToken), headless.filter(isToken));
  const [inBrowser, inHeadless] = [browser.filter((r) => !isToken(r)), headless.filter((r) => !isToken(r))];
  const differs = inBrowser.findIndex((r, i) => r !== inHeadless[i]);
  assert.equal(differs, -1, `record ${differs}: browser ${inBrowser[differs]}, headless ${inHeadless[differs]}`);
  assert.ok(positions.length > 10, `${positions.length} positions`);
  assert.deepEqual(positions, headlessPositions.slice(0, positions.length), 'the pawns went the same way');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the back key and the exit button open the exit confirmation; its advertisement closes by back or by touch', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await h.openGame(context, env.base, '?transcript=1&seed=3');
  await h.startComputerMatch(page);
  const adShown = async () => (await h.find(page, 'AdClose')).shown;
  // An interstitial takes a moment to load (after start, and again after one was shown); a
  // player quicker than that sees none.
  const adLoaded = () => h.waitGameTime(page, 1);

  await adLoaded();
  await page.keyboard.press('Escape');
  await h.waitForState(page, (s) => s.exitOpen, 'the confirmation');
  assert.ok(await adShown(), 'an interstitial over the confirmation');
  await h.screenshot(page, 'exit-advertisement');
  await page.goBack();
  await h.waitFor(page, async () => !(await adShown()), 'the browser\'s back to close the advertisement');
  assert.equal((await h.state(page)).exitOpen, true, 'the confirmation stays');
  await h.screenshot(page, 'exit-confirmation');
  await h.tapObject(page, 'noMethod');
  await h.waitForState(page, (s) => !s.exitOpen && s.rollable, 'back in the match');

  await adLoaded();
  await h.tapObject(page, 'ExitMethod');
  await h.waitFor(page, adShown, 'the advertisement again');
  await h.tapObject(page, 'AdClose');
  await h.waitFor(page, async () => !(await adShown()), 'a tap to close it');
  await h.tapObject(page, 'yesMethod');
  await h.waitForState(page, (s) => s.scene === 'Main Menu', 'the menu');
  const events = (await h.records(page)).filter((r) => r.kind === 'event').map((r) => r.name);
  assert.ok(events.includes('Exit_From_InGame_Appear'));
  assert.deepEqual(page.errors, []);
  await context.close();
});
