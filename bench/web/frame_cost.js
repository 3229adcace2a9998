// What a moving picture costs the page's main thread per drawn frame on the mid-range phone
// (web_bench.js's phone and slowed processor), for bare pages that draw an 80-pixel square
// moving across a canvas the size of the screen, each way a page can drive its frames:
//
//   node bench/web/frame_cost.js [--rounds N] [WAY...]
//
//   empty        an animation-frame loop that draws nothing
//   raf          drawn in each animation frame, low-latency canvas
//   raf-plain    drawn in each animation frame, an ordinary canvas (composited with the page)
//   timer        drawn from a timer 30 times a second, low-latency canvas
//   timer-quarter  the same on a canvas a quarter of the screen's height
//   worker       an OffscreenCanvas drawn by a worker in its own animation frames
//
// Prints, for each, the main thread's time per drawn frame (ms, the renderer's own count) of
// each round and the frames drawn a second, the rounds taken in turn.
'use strict';
const { serve, openSlowed, launch } = require('./web_bench.js');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const args = process.argv.slice(2);
const roundsAt = args.indexOf('--rounds');
const rounds = roundsAt >= 0 ? Number(args[roundsAt + 1]) : 3;
const ways = args.filter((a, i) => !a.startsWith('--') && args[i - 1] !== '--rounds');
const all = ['empty', 'raf', 'raf-plain', 'timer', 'timer-quarter', 'worker'];

const page = `<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>Frame cost</title></head>
<body style="margin:0;background:#101418">
<canvas id="c" style="position:fixed;left:0;top:0;display:block"></canvas>
<script>
  var way = location.search.slice(1);
  var c = document.getElementById('c');
  var W = Math.round(innerWidth * devicePixelRatio), H = Math.round(innerHeight * devicePixelRatio);
  if (way === 'timer-quarter') H = Math.round(H / 4);
  c.style.width = innerWidth + 'px';
  c.style.height = H / devicePixelRatio + 'px';
  c.width = W;
  c.height = H;
  window.drawn = 0;
  var options = {alpha: false, desynchronized: way !== 'raf-plain'};
  function painter(g, now) {
    var t0 = now();
    g.fillStyle = '#101418';
    g.fillRect(0, 0, W, H);
    return function() {
      var y = Math.round(H / 2) - 40;
      g.fillStyle = '#101418';
      g.fillRect(0, y, W, 80);
      g.fillStyle = '#e53935';
      g.fillRect(((now() - t0) / 4) % W, y, 80, 80);
    };
  }
  if (way === 'worker') {
    var code = 'onmessage = function(e) { var c = e.data.canvas, W = c.width, H = c.height;' +
      ' var draw = (' + painter + ')(c.getContext("2d", e.data.options), function() { return performance.now(); });' +
      ' var n = 0; (function frame() { draw(); postMessage(++n); requestAnimationFrame(frame); })(); };';
    var w = new Worker(URL.createObjectURL(new Blob([code], {type: 'text/javascript'})));
    w.onmessage = function(e) { window.drawn = e.data; };
    var off = c.transferControlToOffscreen();
    w.postMessage({canvas: off, options: options}, [off]);
  } else {
    var draw = painter(c.getContext('2d', options), function() { return performance.now(); });
    if (way === 'empty') draw = function() {};
    var frame = function() { draw(); window.drawn++; };
    if (/^timer/.test(way)) setInterval(frame, 1000 / 30);
    else (function loop() { frame(); requestAnimationFrame(loop); })();
  }
</script></body></html>`;

async function measure(base, way) {
  const browser = await launch();
  try {
    const { page: p, cdp } = await openSlowed(browser);
    await p.goto(base + 'frame_cost.html?' + way);
    await new Promise((r) => setTimeout(r, 1500));
    const read = async () => ({
      task: (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value,
      drawn: await p.evaluate(() => window.drawn),
      real: Date.now() / 1000,
    });
    const a = await read();
    await new Promise((r) => setTimeout(r, 4000));
    const b = await read();
    return { perFrame: (1000 * (b.task - a.task)) / (b.drawn - a.drawn), fps: (b.drawn - a.drawn) / (b.real - a.real) };
  } finally {
    await browser.close();
  }
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-frame-cost-'));
  fs.writeFileSync(path.join(dir, 'frame_cost.html'), page);
  const server = await serve(dir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const chosen = ways.length ? ways : all;
  const results = new Map(chosen.map((w) => [w, []]));
  try {
    for (let i = 0; i < rounds; i++) {
      for (const way of chosen) {
        const r = await measure(base, way);
        results.get(way).push(r);
        process.stderr.write(`frame cost: round ${i + 1} ${way}: ${r.perFrame.toFixed(2)} ms a frame, ${r.fps.toFixed(1)} frames/s, load ${os.loadavg()[0].toFixed(1)}\n`);
      }
    }
  } finally {
    await new Promise((r) => server.close(r));
    fs.rmSync(dir, { recursive: true, force: true });
  }
  for (const [way, list] of results)
    console.log(`${way.padEnd(14)} ${list.map((r) => r.perFrame.toFixed(2)).join(' ')} ms a frame, ${list.map((r) => r.fps.toFixed(0)).join(' ')} frames/s`);
}

main().catch((e) => {
  process.stderr.write('frame cost: ' + (e.stack || e) + '\n');
  process.exit(1);
});
