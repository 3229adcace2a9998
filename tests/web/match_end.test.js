// The end of a match in a phone's browser: red brings its four pawns home on sixes and an
// exact 2 (three home on the way); two friends: the winners panel lists just the two sides;
// against the computer in three: fast-forward shows once red is home and runs the computer's
// play four times as fast to the panel; the menu after a match keeps its art clear of the
// banner.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./support');

let env;
before(async () => { env = await h.startBrowser(); });
after(async () => { await env.close(); });

const numerals = ['I', 'II', 'III', 'IV'];
// Per pawn: a 6 out of the base, nine sixes, and a 2 onto the home square.
const dice = [].concat(...numerals.map(() => [6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 2])).join(',');

// `onThreeHome` is called once three red pawns are home and the hand-overs after the third's
// arrival have offered red its next roll: what those showed is on the board.
async function bringRedHome(page, onThreeHome) {
  for (let k = 0; k < 4; ++k) {
    for (let r = 0; r < 11; ++r) {
      const offered = await h.waitForState(page,
        (s) => s.playerTurn === 'RED' && s.rollable && s.dice === 0 && s.highlighted.length === 0,
        'the roll offered to red');
      if (k === 3 && r === 0) {
        assert.equal(offered.inHouse.RED, 3);
        await onThreeHome(offered);
      }
      await h.tapObject(page, 'DiceRoll');
      // With pawns still in the base, a 6 offers a choice: the pawn on its way goes on.
      if (r < 10 && k < 3) {
        const name = `RED PLAYER ${numerals[k]}`;
        await h.waitForState(page, (s) => s.highlighted.includes(name), `${name} offered`);
        await h.tapObject(page, name);
      }
    }
    await h.waitForState(page, (x) => x.inHouse.RED === k + 1, `${k + 1} red pawns home`);
  }
}

test('two friends: the winners panel lists the two sides in play, and the menu after the match', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await h.openGame(context, env.base, `?transcript=1&seed=4&dice=${dice}`);
  await h.tapObject(page, 'vsFriendsSelect');
  await h.waitForState(page, (s) => s.screen === 'friends', 'the friends screen');
  await h.tapObject(page, 'two_player');
  await bringRedHome(page, async () => {
    await page.waitForTimeout(300);
    await h.screenshot(page, 'end-three-home');
  });
  await h.waitForState(page, (s) => s.panel, 'the winners panel', 60000);
  await page.waitForTimeout(300);
  await h.screenshot(page, 'end-two-player-winners');
  assert.equal((await h.find(page, 'Red Winner')).shown, true);
  assert.equal((await h.find(page, 'Green Winner')).shown, true);
  assert.equal((await h.find(page, 'Blue Winner')).shown, false, 'blue took no part');
  assert.equal((await h.find(page, 'Yellow Winner')).shown, false, 'yellow took no part');
  await h.tapObject(page, 'noGameCompleted');
  await h.waitForState(page, (s) => s.scene === 'Main Menu', 'the menu');
  if ((await h.find(page, 'AdClose')).shown) await h.tapObject(page, 'AdClose');
  await h.waitFor(page, async () => !(await h.find(page, 'AdClose')).shown, 'no advertisement');
  await page.waitForTimeout(300);
  await h.screenshot(page, 'end-menu-after-a-match');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('three against the computer: fast-forward once red is home, four times as fast to the panel', async () => {
  const context = await env.browser.newContext(h.phone);
  const page = await h.openGame(context, env.base, `?transcript=1&seed=7&dice=${dice}`);
  await h.startComputerMatch(page, 'three_player_AI');
  assert.equal((await h.find(page, 'FastForward')).shown, false, 'no fast-forward while red plays');
  await bringRedHome(page, async () => {
    assert.equal((await h.find(page, 'FastForward')).shown, false, 'none with a red pawn still out');
  });
  await h.waitFor(page, async () => (await h.find(page, 'FastForward')).shown, 'the fast-forward button');
  await h.screenshot(page, 'end-fast-forward-offered');
  await h.tapObject(page, 'FastForward');
  await page.waitForTimeout(300);
  await h.screenshot(page, 'end-fast-forward-on');
  await h.waitForState(page, (s) => s.panel, 'the winners panel', 300000);
  await page.waitForTimeout(300);
  await h.screenshot(page, 'end-three-player-winners');
  assert.equal((await h.find(page, 'Green Winner')).shown, false, 'green took no part');
  assert.equal((await h.find(page, 'FastForward')).shown, false);
  assert.deepEqual(page.errors, []);
  await context.close();
});
