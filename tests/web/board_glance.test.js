// The board as a phone shows it, read from what the page draws: every side's ring in its base,
// pulsing in step with the game's clock; two and three pawns on one square drawn smaller side by
// side inside it, each with its ring around it, yellow on yellow; and a captured pawn seen
// leaving, fading out where it was taken as it fades in at its base.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./support');

let env;
before(async () => { env = await h.startBrowser(); });
after(async () => { await env.close(); });

const kToken = 30, kRing = 40, kGlow = 48, kSquare = 36;  // the board's sizes, in scene units
const kPulseSeconds = 1.2;  // one pulse of a ring's glow, faint to full and back
const kLeaveSeconds = 0.6;  // a captured pawn's fades

const numerals = ['I', 'II', 'III', 'IV'];
const tokenName = (side, k) => `${side.toLowerCase()}Player${numerals[k]}`;
const centre = (i) => ({ x: i.x + i.w / 2, y: i.y + i.h / 2 });
const distance = (a, b) => Math.hypot(a.x - b.x, a.y - b.y);
const drawnOf = (list, sprite) => list.items.filter((i) => i.sprite === 'sprites/' + sprite);
// The glow's opacity at game time t.
const pulseAt = (t) => 0.25 + 0.75 * (0.5 - 0.5 * Math.cos(2 * Math.PI * ((t % kPulseSeconds) / kPulseSeconds)));

// Waits until what the page draws passes `check` (which says what is wrong, or '' when
// nothing is): the picture may come a frame after the state.
async function waitForDrawn(page, check, what, timeout = 5000) {
  const end = Date.now() + timeout;
  let why;
  for (;;) {
    why = check(await page.evaluate(() => window.ludo.drawn()));
    if (!why || Date.now() > end) break;
    await page.waitForTimeout(50);
  }
  assert.ok(!why, `what is drawn, ${what}: ${why}`);
}

// The side's tokens on one point, with the rings of those offered: alone, a token is drawn at
// its full size with its ring and glow round it; stacked, each is drawn smaller inside the
// square, none over another, its ring and glow shrunk with it and centred on it.
async function checkPoint(page, side, pawns, offered = []) {
  const at = await h.find(page, tokenName(side, pawns[0]));
  for (const k of pawns) {
    const o = await h.find(page, tokenName(side, k));
    assert.deepEqual([o.x, o.y], [at.x, at.y], `${tokenName(side, k)} stands on the point`);
  }
  for (const k of offered) assert.ok((await h.find(page, `${side} PLAYER ${numerals[k]}`)).shown, `${side} ${numerals[k]} offered`);
  const n = pawns.length, rings = offered.length;
  await waitForDrawn(page, (list) => {
    const onPoint = (sprite) => drawnOf(list, sprite).filter((i) => distance(centre(i), at) < kSquare / 2);
    const tokens = onPoint(`token_${side.toLowerCase()}`);
    if (tokens.length !== n) return `${tokens.length} ${side} tokens drawn on the point, not ${n}`;
    for (const [a, t] of tokens.entries()) {
      const c = centre(t);
      if (n === 1 && (Math.abs(t.w - kToken) > 0.01 || distance(c, at) > 0.01)) return `a lone token drawn at ${JSON.stringify(t)}`;
      if (n > 1) {
        if (t.w > kToken * 0.7) return `a stacked token drawn ${t.w} wide`;
        if (Math.abs(c.x - at.x) + t.w / 2 > kSquare / 2 + 1.5 || Math.abs(c.y - at.y) + t.h / 2 > kSquare / 2 + 1.5)
          return `a stacked token drawn past its square: ${JSON.stringify(t)}`;
        for (const u of tokens.slice(0, a))
          if (distance(c, centre(u)) < t.w * 0.9) return `two stacked tokens drawn over each other: ${JSON.stringify([t, u])}`;
      }
    }
    for (const [sprite, size] of [['highlight', kRing], ['highlight_glow', kGlow]]) {
      const drawn = onPoint(sprite);
      if (drawn.length !== rings) return `${drawn.length} ${sprite} drawn on the point, not ${rings}`;
      for (const r of drawn) {
        const on = tokens.find((t) => distance(centre(t), centre(r)) < 0.05);
        if (!on) return `a ${sprite} not centred on a token: ${JSON.stringify(r)} (${JSON.stringify(tokens)})`;
        if (Math.abs(r.w / on.w - size / kToken) > 0.01) return `a ${sprite} ${r.w} wide round a token ${on.w} wide`;
      }
    }
    return '';
  }, `${side} ${pawns.map((k) => numerals[k]).join(', ')} with ${offered.length} rings`);
}

// The glows of the rings shown pulse together: their opacity in every frame read over one
// pulse is the one the game's clock gives, from faint to full.
async function checkPulse(page) {
  const seen = [];
  for (let k = 0; k < 8; ++k) {
    const list = await page.evaluate(() => window.ludo.drawn());
    const glows = drawnOf(list, 'highlight_glow');
    assert.ok(glows.length > 0, 'glows drawn');
    for (const g of glows) assert.ok(Math.abs(g.alpha - pulseAt(list.t)) < 0.01, `glow at ${g.alpha} at ${list.t} s`);
    seen.push(glows[0].alpha);
    await h.waitGameTime(page, kPulseSeconds / 8);
  }
  assert.ok(Math.min(...seen) < 0.6 && Math.max(...seen) > 0.8, `the glows pulse (${seen})`);
}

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
  const blueBase = await h.find(page, tokenName('BLUE', 0));
  for (const k of [0, 1, 2, 3]) await checkPoint(page, 'RED', [k], [k]);
  await checkPulse(page);
  await h.screenshot(page, 'glance-rings-red');
  await h.tapObject(page, 'RED PLAYER I');
  await rollFor(page, 'RED', 4);
  await h.tapObject(page, 'RED PLAYER II');
  let s = await offeredTo(page, 'RED');
  assert.deepEqual(s.steps.RED, [1, 1, 0, 0]);
  await checkPoint(page, 'RED', [0, 1]);
  await h.screenshot(page, 'glance-two-on-a-square');
  await h.tapObject(page, 'DiceRoll');
  await ringsOn(page, 4);
  await checkPoint(page, 'RED', [0, 1], [0, 1]);
  await h.screenshot(page, 'glance-rings-on-stacked-red-on-red');
  await h.tapObject(page, 'RED PLAYER III');
  s = await offeredTo(page, 'RED');
  assert.deepEqual(s.steps.RED, [1, 1, 1, 0]);
  await checkPoint(page, 'RED', [0, 1, 2]);
  await h.screenshot(page, 'glance-three-on-a-square');
  await h.tapObject(page, 'DiceRoll');
  await ringsOn(page, 3);
  await checkPoint(page, 'RED', [0, 1, 2], [0, 1, 2]);
  await checkPulse(page);
  await h.screenshot(page, 'glance-three-stacked-with-rings');
  await h.tapObject(page, 'RED PLAYER III');

  for (const side of ['BLUE', 'GREEN']) {
    await rollFor(page, side, 4);
    for (const k of [0, 1, 2, 3]) await checkPoint(page, side, [k], [k]);
    await h.screenshot(page, `glance-rings-${side.toLowerCase()}`);
    await h.tapObject(page, `${side} PLAYER I`);
    await offeredTo(page, side);
    await h.tapObject(page, 'DiceRoll');  // a 1: the one pawn out moves by itself
  }
  await rollFor(page, 'YELLOW', 4);
  await h.tapObject(page, 'YELLOW PLAYER I');
  await rollFor(page, 'YELLOW', 4);
  await checkPoint(page, 'YELLOW', [0], [0]);
  await h.screenshot(page, 'glance-rings-yellow-on-yellow');
  await h.tapObject(page, 'YELLOW PLAYER II');
  await rollFor(page, 'YELLOW', 2);
  await checkPoint(page, 'YELLOW', [0, 1], [0, 1]);
  await h.screenshot(page, 'glance-two-yellow-stacked-with-rings');
  await h.tapObject(page, 'YELLOW PLAYER II');

  // Red walks its pawn III up behind blue's pawn and takes it.
  const taken = await h.find(page, tokenName('BLUE', 0));
  for (let k = 0; k < 3; ++k) {
    await offeredTo(page, 'RED');
    await h.tapObject(page, 'DiceRoll');
    await h.waitForState(page, (x) => x.highlighted.includes('RED PLAYER III'), 'red III offered');
    await h.tapObject(page, 'RED PLAYER III');
  }
  // Read at every frame while it happens: blue's token fading out on the square where it was
  // taken (where it was drawn last, beside red's) as it fades in at its base, the two together
  // making one whole.
  const home = { x: blueBase.x, y: blueBase.y };
  const fades = await (await page.waitForFunction(([from, to, reach]) => {
    const list = window.ludo.drawn();
    const blue = list.items.filter((i) => i.sprite === 'sprites/token_blue');
    const at = (p, d) => blue.find((i) => Math.hypot(i.x + i.w / 2 - p.x, i.y + i.h / 2 - p.y) < d);
    const leaving = at(from, reach), arriving = at(to, 0.05);
    return leaving && arriving && leaving.alpha < 1 ? { t: list.t, leaving: leaving.alpha, arriving: arriving.alpha } : null;
  }, [{ x: taken.x, y: taken.y }, home, kSquare / 2], { polling: 'raf', timeout: 30000 })).jsonValue();
  assert.ok(fades.leaving > 0 && fades.arriving > 0 && fades.arriving < 1, `both fades under way: ${JSON.stringify(fades)}`);
  assert.ok(Math.abs(fades.leaving + fades.arriving - 1) < 0.01, `the fades in step: ${JSON.stringify(fades)}`);
  await h.screenshot(page, 'glance-capture-as-it-happens');
  assert.ok((await h.records(page)).some((r) => r.kind === 'sound' && r.cue === 'dismissal'), 'the capture\'s cue');
  s = await h.state(page);
  assert.deepEqual(s.steps.BLUE, [0, 0, 0, 0], 'blue\'s pawn back in its base');
  assert.deepEqual(s.steps.RED, [1, 1, 15, 0]);
  assert.deepEqual(await h.find(page, tokenName('BLUE', 0)).then((o) => [o.x, o.y]), [home.x, home.y]);
  await h.waitGameTime(page, kLeaveSeconds);
  await waitForDrawn(page, (list) => {
    const blue = drawnOf(list, 'token_blue');
    if (blue.some((i) => distance(centre(i), taken) < kSquare / 2)) return 'blue still drawn where it was taken';
    const back = blue.find((i) => distance(centre(i), home) < 0.05);
    return back && back.alpha === 1 ? '' : `blue at its base drawn as ${JSON.stringify(back)}`;
  }, 'the fades over');
  await page.waitForTimeout(400);
  await h.screenshot(page, 'glance-after-the-capture');
  assert.deepEqual(page.errors, []);
  await context.close();
});
