#!/usr/bin/env node
// page_frame.mjs - what a frame of the web page costs in each browser engine:
// the program's own work (its display and idle callbacks, through the GL
// emulation) against a frame that only clears, and the time from opening
// the page to its first frame, on the first visit and from the service
// worker's cache afterwards.
//
//   node bench/page_frame.mjs [--engines chromium,firefox,webkit]
//                             [--batches N] [--loads N] [DIRECTORY]
//
// DIRECTORY is the built page (default build-web/web). It is copied, and the
// copy's page gets a first script that notes when the first frame clears
// the canvas; the program itself is unchanged. A frame's work is timed over
// batches of frames in a row, each at least kBatchMilliseconds long, since
// browsers give a page a clock of 0.1 to 1 milliseconds; the figure is the
// median of the batches' time per frame. Engines whose browser or driver is
// missing are named and left out.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { parseArguments } from './arguments.mjs';
import { findEngine, kEngines, launchEngine } from '../tests/web/engines.mjs';
import { WebPage, startServer, waitUntil } from '../tests/web/session.mjs';

const options = parseArguments(process.argv.slice(2),
  'usage: node bench/page_frame.mjs [--engines chromium,firefox,webkit] [--batches N] [--loads N] [DIRECTORY]',
  { engines: kEngines.join(','), batches: 25, loads: 5 },
  { counts: ['batches', 'loads'], texts: ['engines'], least: 1 });
const kBatchMilliseconds = 50;
// The desktop benchmark's smaller size; WebKit's window is at least 447 wide.
const kViewport = { width: 240, height: 320 };
const engines = options.engines.split(',');
for (const name of engines) {
  if (!kEngines.includes(name)) {
    console.error(`no such engine: ${name}; expected some of ${kEngines.join(',')}`);
    process.exit(2);
  }
}

// Notes the time of the first clear, which is the first frame's start.
const kFirstFrameProbe = `<script>
  window.quennicFirstFrame = null;
  (function() {
    var clear = WebGLRenderingContext.prototype.clear;
    WebGLRenderingContext.prototype.clear = function(mask) {
      if (window.quennicFirstFrame === null) window.quennicFirstFrame = performance.now();
      return clear.call(this, mask);
    };
  })();
</script>`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Runs in the page: times `batches` batches of program frames (display,
// then idle, as the page's loop calls them) and of frames that only clear
// colour and depth, each through the GL emulation and each batch at least
// `least` milliseconds; gives each batch's microseconds per frame. After
// each frame a one-pixel read waits for its drawing to be done (as glFinish
// does in the desktop benchmark), so that a frame's time holds its drawing
// and not only the handing over of its commands; between batches the page's
// own loop runs, as between frames.
async function timeFrames({ least, batches }) {
  const display = wasmTable.get(GLUT.displayFunc);
  const idle = wasmTable.get(GLUT.idleFunc);
  const gl = Module.ctx;
  const pixel = new Uint8Array(4);
  const clearOnly = () => _glClear(0x4100 /* GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT */);
  const program = () => {
    display();
    idle();
  };
  const time = (frame) => {
    const start = performance.now();
    let frames = 0, elapsed = 0;
    do {
      frame();
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      ++frames;
      elapsed = performance.now() - start;
    } while (elapsed < least);
    return (elapsed / frames) * 1000;
  };
  const result = { program: [], clearOnly: [] };
  for (let i = 0; i < batches; ++i) {
    result.program.push(time(program));
    await new Promise((resolve) => setTimeout(resolve, 0));
    result.clearOnly.push(time(clearOnly));
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  return result;
}

async function firstFrame(page) {
  await waitUntil(() => page.driver.evaluate(() => window.quennicFirstFrame !== null), 'the first frame');
  return page.driver.evaluate(() => window.quennicFirstFrame);
}

async function measure(engineName, url) {
  const engine = await launchEngine(engineName);
  try {
    const page = await WebPage.open(engine, url, { viewport: kViewport });
    const firstVisit = await firstFrame(page);
    await waitUntil(() => page.driver.evaluate(() => Boolean(navigator.serviceWorker?.controller)),
                    'the service worker');
    const cached = [];
    for (let i = 0; i < options.loads; ++i) {
      await page.driver.reload();
      cached.push(await firstFrame(page));
    }
    const size = await page.size();
    const frames = await page.driver.evaluate(timeFrames, { least: kBatchMilliseconds, batches: options.batches });
    await page.close();
    return {
      engine: engineName,
      size: `${size.width}x${size.height}`,
      firstVisit,
      cached: median(cached),
      program: median(frames.program),
      clearOnly: median(frames.clearOnly),
    };
  } finally {
    await engine.close();
  }
}

const directory = mkdtempSync(join(tmpdir(), 'quennic-bench-page-'));
let server = null;
try {
  cpSync(options.directory, directory, { recursive: true });
  const index = join(directory, 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace('<head>', `<head>\n${kFirstFrameProbe}`));
  server = await startServer(directory);

  const rows = [];
  for (const name of engines) {
    const found = findEngine(name);
    if (!found.ok) {
      console.log(`${name}: left out: ${found.missing}`);
      continue;
    }
    rows.push(await measure(name, server.url));
  }
  console.log(`\nframes: the median of ${options.batches} batches of ${kBatchMilliseconds} ms; ` +
              `start-up from the cache: the median of ${options.loads} loads\n`);
  console.log('| engine | page area | first frame, first visit | first frame, from the cache | program frame | clear-only frame | ratio |');
  console.log('|---|---|---|---|---|---|---|');
  for (const row of rows) {
    console.log(`| ${row.engine} | ${row.size} | ${row.firstVisit.toFixed(0)} ms | ${row.cached.toFixed(0)} ms | ` +
                `${row.program.toFixed(0)} µs | ${row.clearOnly.toFixed(0)} µs | ${(row.program / row.clearOnly).toFixed(2)} |`);
  }
} finally {
  server?.stop();
  rmSync(directory, { recursive: true, force: true });
}
