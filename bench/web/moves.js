// The moving figure alone (web_bench.js's "main-thread time per drawn frame while pawns move"),
// for builds side by side: rounds taken in turn, A B A B ..., so that a change in the machine's
// load falls on both alike.
//
//   node bench/web/moves.js WEB_DIR [WEB_DIR ...] [--rounds N] [--profile] [--seconds S]
//
// Each round is a fresh browser as the mid-range phone (web_bench.js), a four-player `?autoplay`
// match from the menu, measured from the match's first second to S seconds (6) after, on the
// game's own clock: a seeded match plays the same moves at the same times of its clock, so every
// round measures the same stretch of it (web_bench.js measures seconds of real time, whose
// share of moving pawns, rolling dice and computer sides thinking differs from round to round).
// Prints each round and the median per build, with the machine's load average. --profile samples
// the page's JavaScript and WebAssembly over those seconds in the first build's first round and
// prints the functions that took most of the main thread (self time, and with all they called; a
// build linked with --profiling-funcs names the C++ ones; LUDO_TREE=NAME adds the call tree under
// the functions whose names start so).
'use strict';
const os = require('node:os');
const path = require('node:path');
const { serve, openSlowed, launch, toBoard, taskSeconds } = require('./web_bench.js');

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? Number(args[args.indexOf(name) + 1]) : fallback);
const dirs = args.filter((a, i) => !a.startsWith('--') && !/^--(rounds|seconds)$/.test(args[i - 1] || '')).map((d) => path.resolve(d));
const rounds = option('--rounds', 3);
const seconds = option('--seconds', 6);
const profile = args.includes('--profile');

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const load = () => os.loadavg()[0].toFixed(1);

function printProfile(p) {
  const byId = new Map(p.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of p.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const name = (n) => (n.callFrame.functionName || '(anonymous)') + (n.callFrame.url ? ' ' + path.basename(n.callFrame.url.split('?')[0]) : '');
  const self = new Map();
  const total = new Map();
  let all = 0;
  p.samples.forEach((id, i) => {
    const dt = p.timeDeltas[i + 1] || 0;
    const n = byId.get(id);
    if (n.callFrame.functionName === '(idle)') return;
    all += dt;
    self.set(name(n), (self.get(name(n)) || 0) + dt);
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const k = name(byId.get(at));
      if (seen.has(k)) continue;
      seen.add(k);
      total.set(k, (total.get(k) || 0) + dt);
    }
  });
  const show = (m, title) => {
    console.log(`${title} (ms of ${(all / 1000).toFixed(0)} ms sampled, not idle):`);
    for (const [k, us] of [...m].sort((a, b) => b[1] - a[1]).slice(0, 30))
      console.log(`  ${(us / 1000).toFixed(1).padStart(8)}  ${k.slice(0, 140)}`);
  };
  show(self, 'self time');
  show(total, 'with all they called');
  if (process.env.LUDO_TREE) {
    // The call tree under the functions named, to some depth: where a frame's time goes.
    const sub = new Map();
    p.samples.forEach((id, i) => {
      const dt = p.timeDeltas[i + 1] || 0;
      for (let at = id; at !== undefined; at = parent.get(at)) sub.set(at, (sub.get(at) || 0) + dt);
    });
    const walk = (id, depth) => {
      const n = byId.get(id);
      if ((sub.get(id) || 0) < 4000 || depth > 12) return;
      console.log(`  ${(sub.get(id) / 1000).toFixed(1).padStart(7)} ${'  '.repeat(depth)}${name(n).slice(0, 120)}`);
      for (const c of n.children || []) walk(c, depth + 1);
    };
    for (const n of p.nodes) if (name(n).startsWith(process.env.LUDO_TREE)) walk(n.id, 0);
  }
}

async function round(base, withProfile) {
  const browser = await launch();
  try {
    const { page, cdp } = await openSlowed(browser);
    await page.goto(base + 'index.html?seed=1&autoplay');
    // A page that has not drawn its first frame in 40 s has stalled: the round is taken again.
    await page.waitForFunction(() => window.ludo && window.ludo.ready, null, { timeout: 40000, polling: 200 });
    await toBoard(page);
    const start = await page.evaluate(() => window.ludo.time());
    // Taken as soon as the game's clock passes `at`, looked at seldom (each look is work of the
    // page's): the clock keeps pace with real time.
    const readAt = async (at) => {
      for (;;) {
        const now = await page.evaluate(() => window.ludo.time());
        if (now >= at) break;
        await new Promise((r) => setTimeout(r, Math.max(15, (at - now) * 1000 - 40)));
      }
      return { task: await taskSeconds(cdp), real: Date.now() / 1000, frames: await page.evaluate(() => window.__probe.frames),
        game: await page.evaluate(() => window.ludo.time()) };
    };
    const a = await readAt(start + 1);
    if (withProfile) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
      await cdp.send('Profiler.start');
    }
    const b = await readAt(start + 1 + seconds);
    if (withProfile) printProfile((await cdp.send('Profiler.stop')).profile);
    const real = b.real - a.real;
    return {
      taskPerFrame: (1000 * (b.task - a.task)) / (b.frames - a.frames),
      framesPerSecond: (b.frames - a.frames) / real,
      pace: (b.game - a.game) / real,
    };
  } finally {
    await browser.close();
  }
}

async function main() {
  if (!dirs.length) throw new Error('name at least one web build folder');
  const servers = await Promise.all(dirs.map((d) => serve(d)));
  const bases = servers.map((s) => `http://127.0.0.1:${s.address().port}/`);
  const figures = dirs.map(() => []);
  try {
    for (let r = 0; r < rounds; r++) {
      for (let i = 0; i < dirs.length; i++) {
        const before = load();
        // A round whose page stalls before its first frame (web_bench.js's rare stalled round)
        // is taken again, once.
        const got = await round(bases[i], profile && r === 0 && i === 0).catch((err) => {
          console.log(`round ${r + 1} ${path.basename(dirs[i])} taken again: ${err.message.slice(0, 300)}`);
          return round(bases[i], false);
        });
        figures[i].push(got.taskPerFrame);
        console.log(`round ${r + 1} ${path.basename(dirs[i])}: ${got.taskPerFrame.toFixed(2)} ms a frame, ` +
          `${got.framesPerSecond.toFixed(1)} frames a second, clock pace ${got.pace.toFixed(3)}, load ${before} to ${load()}`);
      }
    }
    for (let i = 0; i < dirs.length; i++)
      console.log(`${path.basename(dirs[i])}: median ${median(figures[i]).toFixed(2)} ms a frame ` +
        `(${Math.min(...figures[i]).toFixed(2)} to ${Math.max(...figures[i]).toFixed(2)})`);
  } finally {
    await Promise.all(servers.map((s) => new Promise((r) => s.close(r))));
  }
}

main().catch((e) => {
  process.stderr.write('moves: ' + (e.message || e) + '\n' + (e.stack || '') + '\n');
  process.exit(1);
});
