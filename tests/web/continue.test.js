// The saved match and the sound button in a phone's browser: a match played on the page and
// closed is offered on the first screen and resumed by touch as the page showed it; a save the
// headless run made resumes too; the sound button shows and keeps its state; the exit's yes
// discards the save; a damaged save offers nothing and is kept aside.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const h = require('./support');

let env;
before(async () => { env = await h.startBrowser(); });
after(async () => { await env.close(); });

// A save made by the headless run: a four-player computer match a minute in.
function headlessSave() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-web-save-'));
  try {
    const r = spawnSync(process.env.LUDO_BINARY, ['--headless', '--data-dir', dataDir, '--seed', '4', '--autoplay'], {
      input: 'tap AdSplash\nwait 0.1\ntap vsAISelect\ntap four_player_AI\nwait 60\nquit\n', encoding: 'utf8',
      maxBuffer: 64 << 20,
    });
    assert.equal(r.status, 0, r.stderr);
    return fs.readFileSync(path.join(dataDir, 'match.json'), 'utf8');
  } finally {
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

const offeredToRed = (page) => h.waitForState(page,
  (s) => s.scene === 'Ludo' && s.playerTurn === 'RED' && s.rollable && s.dice === 0 && s.highlighted.length === 0,
  'the roll offered to red');

// What a resumed board must show again: the pawns, the sides home, whose turn, the die's counts.
const kept = (s) => ({ steps: s.steps, inHouse: s.inHouse, playerTurn: s.playerTurn, rolled: s.rolled });

test('a match closed mid-way is offered, resumed by touch as the page showed it, and gone after the exit\'s yes; sound is switched', async () => {
  const context = await env.browser.newContext(h.phone);
  // Red takes a pawn out on a 6 and moves it on a 3 and a 1; the computer's sides roll 2, 4, 5
  // and 3, 2, 4 and stay in their bases.
  let page = await h.openGame(context, env.base, '?transcript=1&seed=4&dice=6,3,2,4,5,1,3,2,4');
  let s = await h.state(page);
  assert.equal(s.resumable, false, 'nothing saved yet');
  assert.equal((await h.find(page, 'ContinueMatch')).shown, false);
  await h.startComputerMatch(page, 'four_player_AI');
  await h.tapObject(page, 'DiceRoll');
  await h.waitForState(page, (x) => x.highlighted.includes('RED PLAYER I'), 'red I offered');
  await h.tapObject(page, 'RED PLAYER I');
  for (let k = 0; k < 2; ++k) {
    await offeredToRed(page);
    await h.tapObject(page, 'DiceRoll');
  }
  // The page is closed while it offers red its next roll.
  const shown = kept(await offeredToRed(page));
  assert.deepEqual(shown.rolled, [1, 2, 2, 2, 1, 1], 'the die\'s counts so far');
  assert.equal(shown.steps.RED[0], 1 + 3 + 1);
  await page.close();

  page = await h.openGame(context, env.base, '?transcript=1');
  s = await h.state(page);
  assert.equal(s.resumable, true);
  assert.equal(s.sound, true, 'sound on at first');
  assert.ok((await h.find(page, 'ContinueMatch')).shown);
  await h.screenshot(page, 'menu-continue');
  await h.tapObject(page, 'SoundToggle');
  s = await h.waitForState(page, (x) => x.sound === false, 'sound off');
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('ludo.settings'))).sound, 'off');
  await h.screenshot(page, 'menu-sound-off');

  await h.tapObject(page, 'ContinueMatch');
  s = await h.waitForState(page, (x) => x.scene === 'Ludo', 'the board');
  assert.deepEqual(kept(s), shown, 'the board as the page showed it before it was closed');
  assert.equal(s.sound, false);
  await h.waitGameTime(page, 0.5);
  await h.screenshot(page, 'board-resumed');
  assert.ok(!(await h.records(page)).some((r) => r.kind === 'sound'), 'no cue with sound off');

  await h.tapObject(page, 'ExitMethod');
  await h.waitForState(page, (x) => x.exitOpen, 'the exit confirmation');
  if ((await h.find(page, 'AdClose')).shown) await h.tapObject(page, 'AdClose');
  await h.tapObject(page, 'yesMethod');
  s = await h.waitForState(page, (x) => x.scene === 'Main Menu', 'back at the menu');
  assert.equal(s.resumable, false, 'the exit\'s yes discarded the match');
  assert.equal(await page.evaluate(() => localStorage.getItem('ludo.match')), null);
  assert.equal(s.sound, false, 'sound stays off');

  // A save the headless run made is the page's too.
  const save = headlessSave();
  const saved = JSON.parse(save);
  await page.evaluate((text) => localStorage.setItem('ludo.match', text), save);
  await page.close();
  page = await h.openGame(context, env.base, '?transcript=1');
  await h.tapObject(page, 'ContinueMatch');
  s = await h.waitForState(page, (x) => x.scene === 'Ludo', 'the board');
  assert.deepEqual(kept(s), kept(saved), 'the pawns on their squares');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a damaged save offers nothing, says so once and is kept aside', async () => {
  const context = await env.browser.newContext(h.phone);
  let page = await h.openGame(context, env.base, '?transcript=1');
  await page.evaluate(() => localStorage.setItem('ludo.match', '{"format": 1, "players": '));
  await page.close();
  page = await h.openGame(context, env.base, '?transcript=1');
  const s = await h.state(page);
  assert.equal(s.resumable, false);
  assert.equal((await h.find(page, 'ContinueMatch')).shown, false);
  const lines = (await h.records(page)).filter((r) => r.kind === 'log' && r.text.startsWith('saved match:'));
  assert.equal(lines.length, 1, JSON.stringify(lines));
  assert.equal(await page.evaluate(() => localStorage.getItem('ludo.match')), null);
  assert.equal(await page.evaluate(() => localStorage.getItem('ludo.match.corrupt')), '{"format": 1, "players": ');
  await context.close();
});
