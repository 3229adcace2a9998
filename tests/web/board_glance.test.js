// The board as a phone shows it: every side's ring in its base, two and three pawns on one
// square drawn side by side with their rings, yellow on yellow, and a capture caught while the
// captured pawn is seen leaving.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./support');

let env;
before(async () => { env = await h.startBrowser(); });
after(async () => { await env.close(); });

// The roll offered to `side` (a person's: every side is, among friends).
const offeredTo = (page, side) => h.waitForState(page,
  (s) => s.scene === 'Ludo' && s.playerTurn === side && s.rollable && s.dice === 0 && s.highlighted.length === 0,
  `the roll offered to ${side}`);
const ringsOn = (page, n) => h.waitForState(page, (s) => s.highlighted.length === n, `${n} rings`);
// Waits for the side's roll, rolls and waits until `rings` pawns are offered.
const rollFor = async (page, side, rings) => {
  await offeredTo(page, side);
  await h.tapObject(page, 'DiceRoll');
  await ringsOn(page, rings);
};

test('rings on every colour, stacked pawns side by side, and a capture seen leaving', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await h.openGame(context, env.base, '?transcript=1&seed=7&dice=6,6,6,1,6,1,6,1,6,6,1,6,6,1');
  await h.tapObject(page, 'vsFriendsSelect');
  await h.waitForState(page, (s) => s.screen === 'friends', 'the friends screen');
  await h.tapObject(page, 'four_player');

  await rollFor(page, 'RED', 4);
  await h.screenshot(page, 'glance-rings-red');
  await h.tapObject(page, 'RED PLAYER I');
  await rollFor(page, 'RED', 4);
  await h.tapObject(page, 'RED PLAYER II');
  let s = await offeredTo(page, 'RED');
  assert.deepEqual(s.steps.RED, [1, 1, 0, 0]);
  await h.screenshot(page, 'glance-two-on-a-square');
  await h.tapObject(page, 'DiceRoll');
  await ringsOn(page, 4);
  await h.screenshot(page, 'glance-rings-on-stacked-red-on-red');
  await h.tapObject(page, 'RED PLAYER III');
  s = await offeredTo(page, 'RED');
  assert.deepEqual(s.steps.RED, [1, 1, 1, 0]);
  await h.screenshot(page, 'glance-three-on-a-square');
  await h.tapObject(page, 'DiceRoll');
  await ringsOn(page, 3);
  await h.screenshot(page, 'glance-three-stacked-with-rings');
  await h.tapObject(page, 'RED PLAYER III');

  for (const side of ['BLUE', 'GREEN']) {
    await rollFor(page, side, 4);
    await h.screenshot(page, `glance-rings-${side.toLowerCase()}`);
    await h.tapObject(page, `${side} PLAYER I`);
    await offeredTo(page, side);
    await h.tapObject(page, 'DiceRoll');  // a 1: the one pawn out moves by itself
  }
  await rollFor(page, 'YELLOW', 4);
  await h.tapObject(page, 'YELLOW PLAYER I');
  await rollFor(page, 'YELLOW', 4);
  await h.screenshot(page, 'glance-rings-yellow-on-yellow');
  await h.tapObject(page, 'YELLOW PLAYER II');
  await rollFor(page, 'YELLOW', 2);
  await h.screenshot(page, 'glance-two-yellow-stacked-with-rings');
  await h.tapObject(page, 'YELLOW PLAYER II');

  // Red walks its pawn III up behind blue's pawn and takes it.
  for (let k = 0; k < 3; ++k) {
    await offeredTo(page, 'RED');
    await h.tapObject(page, 'DiceRoll');
    await h.waitForState(page, (x) => x.highlighted.includes('RED PLAYER III'), 'red III offered');
    await h.tapObject(page, 'RED PLAYER III');
  }
  const dismissed = async () => (await h.records(page)).some((r) => r.kind === 'sound' && r.cue === 'dismissal');
  await h.waitFor(page, dismissed, 'the capture');
  await h.screenshot(page, 'glance-capture-as-it-happens');
  s = await h.state(page);
  assert.deepEqual(s.steps.BLUE, [0, 0, 0, 0], 'blue\'s pawn back in its base');
  assert.deepEqual(s.steps.RED, [1, 1, 15, 0]);
  await page.waitForTimeout(1000);
  await h.screenshot(page, 'glance-after-the-capture');
  assert.deepEqual(page.errors, []);
  await context.close();
});
