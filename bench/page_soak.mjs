#!/usr/bin/env node
// page_soak.mjs - the web page in headless Chromium for many frames, on a
// paused clock that this script moves on one browser frame at a time: the
// frames drawn, and the JS heap, DOM nodes, event listeners and wasm memory
// at start, after a warm-up and at the end.
//
//   node bench/page_soak.mjs [--frames N] [--warmup N] [DIRECTORY]
//
// DIRECTORY is the built page (default build-web/web). Needs chromium and
// `npm ci --prefix tests/web`; QUENNIC_CHROMIUM names another browser.
import { parseArguments } from './arguments.mjs';
import { machineLine } from './machine.mjs';
import { launchChromium } from '../tests/web/engines.mjs';
import { startServer } from '../tests/web/session.mjs';

const kFramePeriod = 16; // milliseconds of the paused clock per browser frame
const kChunk = 1000;     // frames between looks at the clock and the figures

const options = parseArguments(process.argv.slice(2),
  'usage: node bench/page_soak.mjs [--frames N] [--warmup N] [DIRECTORY]',
  { frames: 100000, warmup: 5000 }, { counts: ['frames', 'warmup'] });
process.env.QUENNIC_CHROMIUM ??= '/usr/bin/chromium';

// Counts the program's frames: each one clears the canvas exactly once.
function countClears() {
  window.quennicClears = 0;
  for (const context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!context) continue;
    const clear = context.prototype.clear;
    context.prototype.clear = function(mask) {
      ++window.quennicClears;
      return clear.call(this, mask);
    };
  }
}

const server = await startServer(options.directory).catch(() => process.exit(1)); // the server said why
const browser = await launchChromium();
try {
  const context = await browser.newContext({ viewport: { width: 240, height: 320 } });
  await context.addInitScript(countClears);
  const page = await context.newPage();
  const start = new Date('2026-01-01T00:00:00Z');
  await page.clock.install({ time: start });
  await page.clock.pauseAt(new Date(start.getTime() + 1000));
  const loadStart = performance.now();
  await page.goto(server.url);
  await page.waitForFunction(() => window.Module?.calledRun);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');

  let frames = 0;
  const sample = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    const { metrics } = await cdp.send('Performance.getMetrics');
    const metric = Object.fromEntries(metrics.map(({ name, value }) => [name, value]));
    const page_ = await page.evaluate(() => ({
      frames: window.quennicClears,
      wasm: window.Module?.HEAP8?.length ?? NaN,
      exit: document.getElementById('status').dataset.exitStatus ?? null,
    }));
    if (page_.exit !== null) throw new Error(`the program ended with status ${page_.exit}`);
    return {
      seconds: (performance.now() - loadStart) / 1000,
      frames: page_.frames,
      heap: metric.JSHeapUsedSize,
      nodes: metric.Nodes,
      listeners: metric.JSEventListeners,
      wasm: page_.wasm,
    };
  };
  const advance = async (count) => {
    for (let done = 0; done < count;) {
      const step = Math.min(kChunk, count - done);
      await page.clock.runFor(kFramePeriod * step);
      done += step;
    }
    frames += count;
  };

  const first = await sample();
  await advance(options.warmup);
  const warm = await sample();
  await advance(options.frames);
  const last = await sample();

  const kib = (bytes) => Math.round(bytes / 1024);
  console.log(machineLine());
  console.log(`the page in ${await browser.version()}, 240x320, ${frames} browser frames after the first ` +
              `(${options.warmup} of warm-up) on a paused clock`);
  console.log(['', 'time', 'frames', 'JS heap (KiB)', 'DOM nodes', 'listeners', 'wasm (KiB)']
    .map((t, i) => (i ? t.padStart(14) : t.padEnd(6))).join(''));
  for (const [name, s] of [['start', first], ['warm', warm], ['end', last]]) {
    console.log([name.padEnd(6), `${s.seconds.toFixed(1)} s`.padStart(14), String(s.frames).padStart(14),
                 String(kib(s.heap)).padStart(14), String(s.nodes).padStart(14), String(s.listeners).padStart(14),
                 String(kib(s.wasm)).padStart(14)].join(''));
  }
  console.log(`frames drawn per browser frame after warm-up: ${((last.frames - warm.frames) / options.frames).toFixed(3)}`);
  console.log(`frames per second of wall time after warm-up: ${Math.round((last.frames - warm.frames) / (last.seconds - warm.seconds))}`);
  console.log(`growth after warm-up: JS heap ${kib(last.heap - warm.heap)} KiB, DOM nodes ${last.nodes - warm.nodes}, ` +
              `listeners ${last.listeners - warm.listeners}, wasm ${kib(last.wasm - warm.wasm)} KiB`);
} finally {
  await browser.close();
  server.stop();
}
