// The web build's figures as a player on a mid-range phone feels them, each beside the same
// figure for a bare page that clears a canvas once, measured in the same run:
//
//   node bench/web/web_bench.js WEB_DIR [--quick] [--rounds N] [--write BENCHMARKS.md]
//
// Debian's Chromium as a 412 x 915 phone at pixel ratio 2.625 (touch, mobile), its canvas drawn
// in software, the processor slowed 4 times and the network held to 9 Mbit/s with 40 ms round
// trips through the DevTools protocol; both pages served gzip-compressed from this machine's
// loopback address. Each round is a fresh browser (an empty cache): the figure is the median of
// the rounds. Prints the figures as rows of a Markdown table (figure, the game, the bare page,
// their ratio, the target); --write puts them, with the machine they ran on, into that file
// between its web figures' marks. --quick: one short round and no Lighthouse, so that the script
// does not rot (the test command runs it so); its figures mean nothing.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawn, spawnSync } = require('node:child_process');

const root = path.resolve(__dirname, '..', '..');
const { chromium } = require(path.join(root, 'tests', 'web', 'node_modules', 'playwright-core'));

const args = process.argv.slice(2);
const webDir = path.resolve(args.find((a, i) => !a.startsWith('--') && !['--rounds', '--write'].includes(args[i - 1])) ||
  path.join(root, 'build-web'));
const quick = args.includes('--quick');
const roundsAt = args.indexOf('--rounds');
const rounds = roundsAt >= 0 ? Number(args[roundsAt + 1]) : quick ? 1 : 5;
// --lighthouse: Lighthouse alone, the rounds left out.
const lighthouseOnly = args.includes('--lighthouse');
const writeAt = args.indexOf('--write');
const writeTo = writeAt >= 0 ? args[writeAt + 1] : null;
const chromiumPath = process.env.LUDO_CHROMIUM || '/usr/bin/chromium';
const MEASURE = quick ? 1.5 : 6;     // seconds of moving or of waiting measured
const SILENCE = quick ? 1 : 6;       // seconds of quiet before the sound's state is read

const phone = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const midRange = {
  cpu: 4,
  network: { offline: false, latency: 40, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 },
};
// Debian's Chromium, quiet on a closed network; its canvas drawn in software, as on phones whose
// graphics processor it does not trust. The sandbox needs a user other than root.
const flags = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-gpu', '--disable-accelerated-2d-canvas'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');

// A page that does the least a canvas game can: clears its canvas once. `bareAnimate()` redraws
// it whole in every animation frame, the least a moving picture costs.
const barePage = `<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Bare canvas</title></head>
<body style="margin:0;background:#101418">
<canvas id="c" style="position:fixed;left:0;top:0;display:block"></canvas>
<script>
  var c = document.getElementById('c');
  c.style.width = innerWidth + 'px';
  c.style.height = innerHeight + 'px';
  c.width = Math.round(innerWidth * devicePixelRatio);
  c.height = Math.round(innerHeight * devicePixelRatio);
  var g = c.getContext('2d', {alpha: false});
  function clear() { g.fillStyle = '#101418'; g.fillRect(0, 0, c.width, c.height); }
  requestAnimationFrame(clear);
  window.bareAnimate = function() {
    (function frame(t) {
      clear();
      g.fillStyle = '#e53935';
      g.fillRect((t / 4) % c.width, c.height / 2, 80, 80);
      requestAnimationFrame(frame);
    })(0);
  };
</script></body></html>`;

// Counts, in either page, animation callbacks and the frames in which something was drawn, and
// notes when the first one was: when the animation callback that drew it ended, as the browser
// shows the frame only once the callback is done (work the page does after its first drawing
// call in that callback delays what the player sees). Drawing outside an animation callback
// (a low-latency canvas shows it as it is drawn) counts at its first drawing call, and all the
// drawing of one callback, animation frame or timer, as one frame. The first frame is also said
// on the console, for the bench to wait for without running anything in the page.
function probe() {
  const p = (window.__probe = { callbacks: 0, frames: 0, firstFrame: null, drew: false, inFrame: false, inTask: false });
  const first = () => {
    p.firstFrame = performance.now();
    console.info('probe: first frame');
  };
  const C = CanvasRenderingContext2D.prototype;
  for (const m of ['fillRect', 'clearRect', 'drawImage', 'fillText', 'putImageData']) {
    const real = C[m];
    C[m] = function () {
      // Only what the player sees: a canvas in the page, not a copy drawn off the screen.
      if (!this.canvas.isConnected) return real.apply(this, arguments);
      p.drew = true;
      if (!p.inFrame && p.firstFrame === null) first();
      if (!p.inFrame && !p.inTask) {
        p.inTask = true;
        p.frames++;
        queueMicrotask(() => { p.inTask = false; });
      }
      return real.apply(this, arguments);
    };
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function (cb) {
    return raf(function (t) {
      p.callbacks++;
      p.drew = false;
      p.inFrame = true;
      try {
        cb(t);
      } finally {
        p.inFrame = false;
        if (p.drew) {
          p.frames++;
          if (p.firstFrame === null) first();
        }
      }
    });
  };
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
  '.ogg': 'audio/ogg', '.ttf': 'font/ttf', '.woff2': 'font/woff2', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.css': 'text/css',
};
// What a web server compresses: text and code, not pictures or sounds that are compressed already.
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.json', '.ttf', '.webmanifest', '.svg', '.css']);

// The build folder and the bare page on a free loopback port, gzip-compressed as a web server
// hosting the game does (a precompressed .gz beside a file is sent as it is).
function serve(dir) {
  const gzipped = new Map();
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let body;
    let ext;
    if (name === '/bare/' || name === '/bare/index.html') {
      body = Buffer.from(barePage);
      ext = '.html';
    } else {
      const file = path.join(dir, name.endsWith('/') ? name + 'index.html' : name);
      if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
        res.writeHead(404);
        res.end();
        return;
      }
      body = fs.readFileSync(file);
      ext = path.extname(file);
      if (fs.existsSync(file + '.gz')) gzipped.set(file, fs.readFileSync(file + '.gz'));
      if (compressible.has(ext) && !gzipped.has(file)) gzipped.set(file, zlib.gzipSync(body, { level: 6 }));
      if (gzipped.has(file)) body = { gz: gzipped.get(file) };
    }
    const headers = { 'Content-Type': types[ext] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    if (body.gz && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      headers['Content-Encoding'] = 'gzip';
      headers['Vary'] = 'Accept-Encoding';
      body = body.gz;
    } else if (body.gz) {
      body = zlib.gunzipSync(body.gz);
    } else if (compressible.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      headers['Content-Encoding'] = 'gzip';
      body = zlib.gzipSync(body, { level: 6 });
    }
    res.writeHead(200, headers);
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const median = (xs) => {
  const s = xs.filter((x) => x !== null && Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return null;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let lastPage = null;  // the page the round opened last

// Where the page stands, for a round that gives up to say.
function whereThePageStands(page) {
  return page.evaluate(() => JSON.stringify({
    visible: document.visibilityState,
    probe: window.__probe && { callbacks: window.__probe.callbacks, frames: window.__probe.frames },
    launch: window.LudoLaunch && { pending: LudoLaunch.pending, painted: LudoLaunch.painted },
    program: !!window.ludo,
    ready: !!(window.ludo && window.ludo.ready),
    clock: window.ludo && window.ludo.time ? window.ludo.time() : null,
    note: (document.getElementById('message') || {}).textContent,
    at: Math.round(performance.now()),
  })).catch((e) => 'not readable: ' + e.message);
}

// page.waitForFunction, and when it gives up, where the page stood.
async function waitInPage(page, fn, timeout = 120000) {
  try {
    await page.waitForFunction(fn, null, { timeout, polling: 50 });
  } catch (err) {
    err.message += ' (the page: ' + (await whereThePageStands(page)) + ')';
    throw err;
  }
}

// Loads the page (goto or reload) and waits for its first frame by the probe's console line,
// running nothing in the page meanwhile: the harness's own script, which page.waitForFunction
// and page.evaluate run in the page, takes its one thread for some 100 ms at 4x, and would
// hold back a first frame that comes after the page's load event.
async function loadToFirstFrame(page, load, timeout = 120000) {
  const seen = page.waitForEvent('console', { predicate: (m) => m.text() === 'probe: first frame', timeout });
  seen.catch(() => {});
  await load();
  try {
    await seen;
  } catch (err) {
    err.message += ' (the page: ' + (await whereThePageStands(page)) + ')';
    throw err;
  }
  return page.evaluate(() => window.__probe.firstFrame);
}

// A fresh page in its own context, slowed as the mid-range phone is.
async function openSlowed(browser) {
  const context = await browser.newContext(phone);
  await context.addInitScript(probe);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', midRange.network);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: midRange.cpu });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  // The requests not yet answered, for a round that gives up to name.
  page.unanswered = new Set();
  page.on('request', (r) => page.unanswered.add(r));
  page.on('requestfinished', (r) => page.unanswered.delete(r));
  page.on('requestfailed', (r) => page.unanswered.delete(r));
  lastPage = page;
  return { context, page, cdp };
}

// Main-thread time so far (s), from the renderer's own count.
async function taskSeconds(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

async function loadFigures(page, url) {
  await loadToFirstFrame(page, () => page.goto(url));
  // What else the page fetches while its first scene shows.
  await sleep(quick ? 500 : 3000);
  return page.evaluate(() => {
    const first = window.__probe.firstFrame;
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    let total = 0;
    let before = 0;
    for (const e of entries) {
      total += e.transferSize;
      if (e.responseEnd <= first) before += e.transferSize;
    }
    return { first, total, before };
  });
}

// The renderer that draws the page: the memory it holds of its own (private, resident: MB),
// the pictures it decoded among it. One page a browser, so the largest renderer is the page's.
async function rendererMegabytes(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  let most = 0;
  for (const p of processInfo) {
    if (p.type !== 'renderer') continue;
    try {
      const rollup = fs.readFileSync(`/proc/${p.id}/smaps_rollup`, 'utf8');
      const kb = (field) => Number(new RegExp(field + ':\\s*(\\d+)').exec(rollup)[1]);
      most = Math.max(most, (kb('Private_Clean') + kb('Private_Dirty')) / 1024);
    } catch (err) { /* gone */ }
  }
  return most || null;
}

const find = (page, name) => page.evaluate((n) => window.ludo.find(n), name);
async function waitFor(page, test, what, timeout = 120000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (await test()) return;
    await sleep(100);
  }
  throw new Error('waited for ' + what);
}
async function tap(page, name) {
  await waitFor(page, async () => { const o = await find(page, name); return o.found && o.shown && o.pressable !== false; }, name + ' shown');
  const o = await find(page, name);
  await page.touchscreen.tap(o.pageX, o.pageY);
}

// From the opened game to a four-player match against the computer, red to roll.
async function toBoard(page) {
  await waitInPage(page, () => window.ludo && window.ludo.ready);
  // The studio's splash goes by itself after 2 s: a tap on it could come after it went, and
  // land on the menu.
  await waitFor(page, async () => !(await find(page, 'AdSplash')).shown, 'the splash to go');
  await tap(page, 'vsAISelect');
  await waitFor(page, async () => (await page.evaluate(() => window.ludo.state())).screen === 'computer', 'the computer screen');
  await tap(page, 'four_player_AI');
  await waitFor(page, async () => (await page.evaluate(() => window.ludo.state())).scene === 'Ludo', 'the board');
}

// Over `seconds`: main-thread time, animation callbacks, drawn frames, the game's clock.
async function sample(page, cdp, seconds) {
  const read = async () => ({
    task: await taskSeconds(cdp),
    real: Date.now() / 1000,
    ...(await page.evaluate(() => ({
      // The game's frames come from a timer where its canvas is a low-latency one: those count.
      callbacks: window.__probe.callbacks + (window.ludo && window.ludo.timedFrames ? window.ludo.timedFrames() : 0),
      frames: window.__probe.frames,
      game: window.ludo ? window.ludo.time() : 0,
    }))),
  });
  const a = await read();
  await sleep(seconds * 1000);
  const b = await read();
  const real = b.real - a.real;
  const frames = b.frames - a.frames;
  return {
    taskPerSecond: (1000 * (b.task - a.task)) / real,
    taskPerFrame: frames > 0 ? (1000 * (b.task - a.task)) / frames : null,
    callbacksPerSecond: (b.callbacks - a.callbacks) / real,
    framesPerSecond: frames / real,
    pace: (b.game - a.game) / real,
  };
}

async function launch() {
  return chromium.launch({ executablePath: chromiumPath, args: flags });
}

// The game's own first frame (the page may paint one of its own before the program runs).
async function gameFirstFrame(page) {
  await waitInPage(page, () => window.ludo && window.ludo.ready);
  return page.evaluate(() => window.ludo.readyAt);
}

async function gameRound(base) {
  const out = {};
  let browser = await launch();
  try {
    const { page, cdp } = await openSlowed(browser);
    const load = await loadFigures(page, base + 'index.html?seed=1');
    out.first = load.first;
    out.download = load.total / 1024;
    out.beforeFirst = load.before / 1024;
    out.gameFirst = await gameFirstFrame(page);
    // A second visit, from the service worker's cache, when the page has one.
    const sw = await page.evaluate(async () =>
      !!(navigator.serviceWorker && (await navigator.serviceWorker.getRegistrations()).length));
    if (sw) {
      await page.evaluate(() => navigator.serviceWorker.ready);
      out.firstCached = await loadToFirstFrame(page, () => page.reload());
      out.gameFirstCached = await gameFirstFrame(page);
    }
    await toBoard(page);
    // Red to roll, nobody touching the phone: what waiting for a tap costs.
    await waitFor(page, async () => (await page.evaluate(() => window.ludo.state())).rollable, 'red to roll');
    // The board's pictures are decoded as it opens: what is measured is the waiting after.
    await sleep(quick ? 1000 : 3000);
    const wait = await sample(page, cdp, MEASURE);
    out.waitTask = wait.taskPerSecond;
    out.waitCallbacks = wait.callbacksPerSecond;
    await sleep(Math.max(0, SILENCE - MEASURE) * 1000);
    out.audio = await page.evaluate(() => window.ludo.audioState());
    out.memory = await rendererMegabytes(browser);
    if (page.errors.length) throw new Error('the page failed: ' + page.errors.join('; '));
  } finally {
    await browser.close();
  }
  // The computer sides (and the autoplayer for red) playing: pawns moving, dice rolling.
  browser = await launch();
  try {
    const { page, cdp } = await openSlowed(browser);
    await page.goto(base + 'index.html?seed=1&autoplay');
    await toBoard(page);
    await sleep(1000);
    const moving = await sample(page, cdp, MEASURE);
    out.moveFrame = moving.taskPerFrame;
    out.moveFps = moving.framesPerSecond;
    out.pace = moving.pace;
  } finally {
    await browser.close();
  }
  return out;
}

async function bareRound(base) {
  const out = {};
  const browser = await launch();
  try {
    const { page, cdp } = await openSlowed(browser);
    const load = await loadFigures(page, base + 'bare/index.html');
    out.first = load.first;
    out.download = load.total / 1024;
    out.beforeFirst = load.before / 1024;
    const wait = await sample(page, cdp, MEASURE);
    out.waitTask = wait.taskPerSecond;
    out.waitCallbacks = wait.callbacksPerSecond;
    out.memory = await rendererMegabytes(browser);
    await page.evaluate(() => window.bareAnimate());
    const moving = await sample(page, cdp, MEASURE);
    out.moveFrame = moving.taskPerFrame;
    out.moveFps = moving.framesPerSecond;
  } finally {
    await browser.close();
  }
  return out;
}

// Lighthouse's mobile preset (its own simulated phone and network) on both pages. Run beside
// this process, whose server answers the page's requests meanwhile.
async function lighthouse(url) {
  const cli = path.join(__dirname, 'node_modules', 'lighthouse', 'cli', 'index.js');
  if (!fs.existsSync(cli)) return null;
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-lh-')), 'report.json');
  const child = spawn(process.execPath, [cli, url, '--quiet', '--only-categories=performance',
    '--output=json', '--output-path=' + out, '--chrome-flags=--headless=new ' + flags.join(' ')],
  { env: { ...process.env, CHROME_PATH: chromiumPath }, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const timer = setTimeout(() => child.kill(), 600000);
  const status = await new Promise((resolve) => child.on('close', resolve));
  clearTimeout(timer);
  if (status !== 0 || !fs.existsSync(out)) {
    process.stderr.write(`web bench: lighthouse failed (${status}): ${stderr.slice(-2000)}\n`);
    return null;
  }
  const report = JSON.parse(fs.readFileSync(out, 'utf8'));
  fs.rmSync(path.dirname(out), { recursive: true, force: true });
  const a = report.audits;
  return {
    score: Math.round(report.categories.performance.score * 100),
    tti: a.interactive.numericValue / 1000,
    tbt: a['total-blocking-time'].numericValue,
    si: a['speed-index'].numericValue / 1000,
    compress: ((a['uses-text-compression'].details || {}).overallSavingsBytes || 0) / 1024,
  };
}

// The web figures' section of BENCHMARKS.md, between its marks, with the machine they ran on.
function write(file, rows, taken) {
  const begin = '<!-- web figures: written by scripts/bench.sh -->';
  const end = '<!-- end of web figures -->';
  const cpus = os.cpus();
  const chromium = spawnSync(chromiumPath, ['--version'], { encoding: 'utf8' }).stdout.trim();
  const section = [begin,
    `Taken ${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC on ${cpus.length} processors, ` +
    `${cpus[0].model.trim()}, ${(os.totalmem() / 2 ** 30).toFixed(1)} GB of memory, load average ` +
    `${os.loadavg().map((x) => x.toFixed(2)).join(' ')}; ${chromium}, Node ${process.version}; ` +
    `the median of ${taken} cold loads of each page, taken in turn` +
    (taken < rounds ? ` (${rounds - taken} of ${rounds} rounds failed and are left out).` : '.'),
    '',
    '| Figure | Ludo | Bare page | Ratio | Target |',
    '| --- | --- | --- | --- | --- |',
    ...rows, end].join('\n');
  let text = fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
  const a = text.indexOf(begin);
  const b = text.indexOf(end);
  text = a >= 0 && b > a ? text.slice(0, a) + section + text.slice(b + end.length) : text + '\n' + section + '\n';
  fs.writeFileSync(file, text);
}

async function main() {
  for (const f of ['index.html', 'index.js', 'index.wasm'])
    if (!fs.existsSync(path.join(webDir, f))) throw new Error(`no web build in ${webDir} (${f})`);
  const server = await serve(webDir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const game = [];
  const bare = [];
  try {
    // --quick wants one round that ends, to show the script still works: a round the machine
    // was too busy for is made again, up to twice.
    const tries = lighthouseOnly ? 0 : quick ? rounds + 2 : rounds;
    for (let i = 0; i < tries && game.length < rounds; i++) {
      // In turn, so that the machine's changes of speed touch both alike.
      // A round that fails (a machine too busy to answer in time) is left out, and said so.
      try {
        const g = await gameRound(base);
        const b = await bareRound(base);
        game.push(g);
        bare.push(b);
        process.stderr.write(`web bench: round ${i + 1}: ${JSON.stringify(g)} / ${JSON.stringify(b)}\n`);
      } catch (err) {
        // Where in the round it gave up: the bench's own line of the wait.
        const at = (err.stack || '').split('\n').filter((l) => l.includes(__filename)).slice(0, 2)
          .map((l) => l.trim().replace(__filename, 'web_bench.js')).join(', ');
        const waiting = lastPage ? [...lastPage.unanswered].map((r) => new URL(r.url()).pathname) : [];
        process.stderr.write(`web bench: round ${i + 1} failed: ${err.message} (${at}); ` +
          `requests unanswered: ${waiting.join(' ') || 'none'}; page errors: ${lastPage ? lastPage.errors.join('; ') || 'none' : '-'}\n`);
      }
    }
    if (!game.length && !lighthouseOnly) throw new Error('every round failed');
    if (lighthouseOnly) {
      console.log(JSON.stringify([await lighthouse(base + 'index.html'), await lighthouse(base + 'bare/index.html')]));
      return;
    }
    const m = (list, key) => median(list.map((r) => (r[key] === undefined ? null : r[key])));
    const rows = [];
    const fmt = (v, d = 1) => (v === null || v === undefined ? 'n/a' : v.toFixed(d));
    const ratio = (g, b) => (g === null || b === null || !(b > 0) ? '-' : (g / b).toFixed(2));
    const judge = (ok) => (ok === null ? 'n/a' : ok ? 'met' : 'not met');
    const row = (what, g, b, unit, d, target, ok) =>
      rows.push(`| ${what} | ${fmt(g, d)} ${unit} | ${fmt(b, d)} ${unit} | ${ratio(g, b)} | ${target}${ok === undefined ? '' : ': ' + judge(ok)} |`);
    const gm = (k) => m(game, k);
    const bm = (k) => m(bare, k);
    row('Web: download on a first visit, gzip (to the menu, 3 s after the first frame)', gm('download'), bm('download'), 'KB', 1, '≤ 600 KB', gm('download') <= 600);
    row('Web: of it before the first frame', gm('beforeFirst'), bm('beforeFirst'), 'KB', 1, 'the first scene\'s files only');
    row('Web: first frame, mid-range phone, cold', gm('first'), bm('first'), 'ms', 0, '≤ 2× bare', gm('first') <= 2 * bm('first'));
    const cached = gm('firstCached');
    row('Web: first frame from the service worker\'s cache', cached, bm('first'), 'ms', 0, '≤ 1.5× bare', cached === null ? null : cached <= 1.5 * bm('first'));
    row('Web: the program\'s own first frame, cold (after the page\'s splash)', gm('gameFirst'), bm('first'), 'ms', 0, '-');
    row('Web: the program\'s own first frame from the service worker\'s cache', gm('gameFirstCached'), bm('first'), 'ms', 0, '-');
    row('Web: main-thread time per drawn frame while pawns move, 4× (bare: a full redraw)', gm('moveFrame'), bm('moveFrame'), 'ms', 2, '≤ 10 ms', gm('moveFrame') <= 10);
    row('Web: frames drawn a second while pawns move, 4×', gm('moveFps'), bm('moveFps'), '/s', 1, '-');
    const pace = gm('pace');
    row('Web: how long a 1.5 s move lasts, 4×', pace ? 1.5 / pace : null, 1.5, 's', 2, '1.5 s', pace ? Math.abs(1.5 / pace - 1.5) < 0.15 : null);
    row('Web: frames asked a second (animation callbacks, the game\'s timed frames), waiting for a tap on the board', gm('waitCallbacks'), bm('waitCallbacks'), '/s', 1, '0 while nothing is due');
    row('Web: main-thread time a second, waiting for a tap on the board', gm('waitTask'), bm('waitTask'), 'ms', 2, '≤ 5 ms', gm('waitTask') <= 5);
    const states = game.map((r) => r.audio);
    const audio = states.every((x) => x === states[0]) ? states[0] : states.join('/');
    rows.push(`| Web: the audio context after ${SILENCE} s without a sound | ${audio} | none | - | suspended: ${judge(audio === 'suspended')} |`);
    row('Web: page memory on the board (renderer, private)', gm('memory'), bm('memory'), 'MB', 1, '≤ 100 MB', gm('memory') <= 100);
    if (!quick) {
      const lg = await lighthouse(base + 'index.html');
      const lb = await lighthouse(base + 'bare/index.html');
      if (lg && lb) {
        row('Lighthouse, mobile: performance score', lg.score, lb.score, '', 0, '≥ 95', lg.score >= 95);
        row('Lighthouse, mobile: time to interactive', lg.tti, lb.tti, 's', 1, '-');
        row('Lighthouse, mobile: total blocking time', lg.tbt, lb.tbt, 'ms', 0, '-');
        row('Lighthouse, mobile: speed index', lg.si, lb.si, 's', 1, '-');
        row('Lighthouse, mobile: what text compression would save', lg.compress, lb.compress, 'KB', 0, '-');
      } else {
        rows.push('| Lighthouse, mobile | n/a | n/a | - | ≥ 95: n/a (not installed or failed) |');
      }
    }
    console.log(rows.join('\n'));
    if (writeTo) write(writeTo, rows, game.length);
  } finally {
    await new Promise((r) => server.close(r));
  }
}

// The page's set-up (server, phone, slowed processor and network) serves the start's trace and
// the moving figure's own runs (moves.js) too.
module.exports = { serve, openSlowed, launch, loadToFirstFrame, toBoard, sample, taskSeconds };

if (require.main === module) {
  main().catch((e) => {
    process.stderr.write('web bench: ' + (e.stack || e) + '\n');
    process.exit(1);
  });
}
