// Where the page's start goes: one load of the web build as the mid-range phone (web_bench.js's
// phone, processor and network), recorded as a DevTools performance trace, and the main
// thread's time up to the first drawn frame summed by what it was doing.
//
//   node bench/web/start_trace.js WEB_DIR [--cached] [--page bare] [--trace FILE] [--profile]
//                                 [--until MS]
//
// --cached: the second load, from the service worker's cache. --trace keeps the whole trace
// (open it in DevTools' Performance panel). Prints the main thread's busy time before the first
// frame, its longest tasks, and the events that took most of it (self time, by name).
// --until MS: up to that time from the navigation instead of the first frame (the program's
// start and the menu after the splash: 5000 reaches past it at 4x).
// --profile samples the page's JavaScript and WebAssembly too and prints the functions that took
// most of the main thread (self time; a build linked with --profiling-funcs names the C++ ones).
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { serve, openSlowed, launch, loadToFirstFrame } = require('./web_bench.js');

const args = process.argv.slice(2);
const option = (name) => (args.includes(name) ? args[args.indexOf(name) + 1] : null);
const webDir = path.resolve(args.find((a, i) => !a.startsWith('--') && !args[i - 1]?.match(/^--(trace|page|until)$/)) || 'build-web');
const cached = args.includes('--cached');
const bare = option('--page') === 'bare';
const keep = option('--trace');
const profile = args.includes('--profile');
const until = option('--until') ? Number(option('--until')) : null;

const categories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.execute',
  'disabled-by-default-v8.compile', 'v8.wasm', 'disabled-by-default-v8.wasm.detailed', 'blink', 'loading',
  'toplevel', 'disabled-by-default-devtools.timeline.frame', 'cc', 'gpu'];

async function record(cdp) {
  const events = [];
  cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  return {
    start: () => cdp.send('Tracing.start', { traceConfig: { includedCategories: categories }, transferMode: 'ReportEvents' }),
    stop: async () => { await cdp.send('Tracing.end'); await done; return events; },
  };
}

// Self time of each event on one thread: its duration less that of the events inside it.
function selfTimes(events) {
  const spans = events.filter((e) => e.ph === 'X' && e.dur > 0).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const out = new Map();
  const stack = [];
  const close = (until) => {
    while (stack.length && stack[stack.length - 1].end <= until) {
      const s = stack.pop();
      out.set(s.name, (out.get(s.name) || 0) + s.self);
    }
  };
  for (const e of spans) {
    close(e.ts);
    const parent = stack[stack.length - 1];
    if (parent) parent.self -= Math.min(e.dur, parent.end - e.ts);
    const name = e.name + (e.args?.data?.url ? ' ' + path.basename(e.args.data.url.split('?')[0]) : '');
    stack.push({ name, end: e.ts + e.dur, self: e.dur });
  }
  close(Infinity);
  return out;
}

// The sampled functions' self time up to the first frame (the profile's clock starts with it, not
// with the page: the samples past the first frame's time from the profile's start are left out).
function printProfile(p, first) {
  const byId = new Map(p.nodes.map((n) => [n.id, n]));
  const self = new Map();
  let t = p.startTime;
  const stop = p.startTime + first * 1000;
  p.samples.forEach((id, i) => {
    t += p.timeDeltas[i];
    if (t > stop) return;
    const f = byId.get(id).callFrame;
    const name = (f.functionName || '(anonymous)') + (f.url ? ' ' + path.basename(f.url.split('?')[0]) : '');
    self.set(name, (self.get(name) || 0) + (p.timeDeltas[i + 1] || 0));
  });
  // The call tree, the calls that took more than 15 ms with all they called.
  const total = new Map();
  const parent = new Map();
  for (const n of p.nodes) for (const c of n.children || []) parent.set(c, n.id);
  t = p.startTime;
  p.samples.forEach((id, i) => {
    t += p.timeDeltas[i];
    if (t > stop) return;
    for (let at = id; at !== undefined; at = parent.get(at)) total.set(at, (total.get(at) || 0) + (p.timeDeltas[i + 1] || 0));
  });
  const label = (n) => (n.callFrame.functionName || '(anonymous)').slice(0, 110) + (n.callFrame.url ? ' ' + path.basename(n.callFrame.url.split('?')[0]) : '');
  const walk = (id, depth) => {
    const n = byId.get(id);
    if ((total.get(id) || 0) < 15000 || depth > 14) return;
    console.log(`  ${(total.get(id) / 1000).toFixed(0).padStart(6)} ${'  '.repeat(depth)}${label(n)}`);
    for (const c of n.children || []) walk(c, depth + 1);
  };
  if (process.env.LUDO_TRACE_TREE) {
    console.log('call tree before the first frame (ms, with all it called):');
    walk(p.nodes[0].id, 0);
  }
  console.log('sampled functions before the first frame, self time (ms):');
  for (const [name, us] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 40))
    console.log(`  ${(us / 1000).toFixed(1).padStart(8)}  ${name.slice(0, 150)}`);
}

async function main() {
  const server = await serve(webDir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const url = bare ? base + 'bare/index.html' : base + 'index.html?seed=1';
  const browser = await launch();
  try {
    const { page, cdp } = await openSlowed(browser);
    if (cached) {
      await loadToFirstFrame(page, () => page.goto(url));
      await page.evaluate(() => navigator.serviceWorker.ready);
      await new Promise((r) => setTimeout(r, 2000));
    }
    const trace = await record(cdp);
    if (profile) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
      await cdp.send('Profiler.start');
    }
    await trace.start();
    const t0 = Date.now();
    const frame = await loadToFirstFrame(page, () => (cached ? page.reload() : page.goto(url)));
    if (until) await page.waitForFunction((ms) => performance.now() > ms, until, { timeout: 120000, polling: 100 });
    const first = until || frame;
    await new Promise((r) => setTimeout(r, 500));
    const events = await trace.stop();
    const samples = profile ? (await cdp.send('Profiler.stop')).profile : null;
    if (keep) fs.writeFileSync(keep, JSON.stringify({ traceEvents: events }));

    // The page's renderer main thread: the one that ran the navigation's "ParseHTML".
    const names = new Map();
    for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') names.set(e.pid + ':' + e.tid, e.args.name);
    const parse = events.find((e) => e.name === 'ParseHTML' && names.get(e.pid + ':' + e.tid) === 'CrRendererMain');
    const main = parse ? parse.pid + ':' + parse.tid : null;
    // The page's clock (performance.now) starts at the navigation: its start in trace time.
    const nav = events.find((e) => e.name === 'navigationStart' && (e.pid + ':' + e.tid) === main) ||
      events.find((e) => e.name === 'navigationStart');
    const zero = nav ? nav.ts : Math.min(...events.filter((e) => e.ts).map((e) => e.ts));
    const end = zero + first * 1000;
    const before = events.filter((e) => e.pid + ':' + e.tid === main && e.ts >= zero && e.ts < end);
    // The outermost tasks only (a task's own scheduler wraps it in a second one).
    const tasks = [];
    for (const e of before.filter((x) => x.ph === 'X' && /RunTask$/.test(x.name)).sort((a, b) => a.ts - b.ts || b.dur - a.dur)) {
      const last = tasks[tasks.length - 1];
      if (!last || e.ts >= last.ts + last.dur) tasks.push(e);
    }
    const busy = tasks.reduce((s, e) => s + Math.min(e.dur, end - e.ts), 0) / 1000;
    console.log(`first frame at ${frame.toFixed(0)} ms (${Date.now() - t0} ms of the run); main thread busy ${busy.toFixed(0)} ms before ${until ? until + ' ms' : 'it'}, in ${tasks.length} tasks`);
    console.log('longest tasks (start ms, duration ms):');
    for (const t of [...tasks].sort((a, b) => b.dur - a.dur).slice(0, until ? 16 : 8)) {
      const inside = selfTimes(before.filter((e) => e.ts >= t.ts && e.ts < t.ts + t.dur));
      const top = [...inside].sort((a, b) => b[1] - a[1]).slice(0, 4).map(([n, us]) => `${n} ${(us / 1000).toFixed(0)}`);
      console.log(`  ${((t.ts - zero) / 1000).toFixed(0).padStart(6)} ${(t.dur / 1000).toFixed(1).padStart(8)}  ${top.join(', ')}`);
    }
    console.log('main thread before the first frame, self time by event (ms):');
    const self = [...selfTimes(before)].sort((a, b) => b[1] - a[1]).slice(0, 25);
    for (const [name, us] of self) console.log(`  ${(us / 1000).toFixed(1).padStart(8)}  ${name}`);
    // The other threads' share (the wasm compiler's, the picture decoders').
    const others = new Map();
    for (const e of events)
      if (e.ph === 'X' && e.pid + ':' + e.tid !== main && e.ts >= zero && e.ts < end && /wasm|Decode|Compile/i.test(e.name)) {
        const k = (names.get(e.pid + ':' + e.tid) || e.tid) + ' ' + e.name;
        others.set(k, (others.get(k) || 0) + e.dur);
      }
    console.log('other threads before the first frame (ms):');
    for (const [name, us] of [...others].sort((a, b) => b[1] - a[1]).slice(0, 12))
      console.log(`  ${(us / 1000).toFixed(1).padStart(8)}  ${name}`);
    if (samples) printProfile(samples, first);
  } finally {
    await browser.close();
    await new Promise((r) => server.close(r));
  }
}

main().catch((e) => {
  process.stderr.write('start trace: ' + (e.stack || e) + '\n');
  process.exit(1);
});
