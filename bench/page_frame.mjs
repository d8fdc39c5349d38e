#!/usr/bin/env node
// page_frame.mjs - what a frame of the web page costs in each browser engine:
// the program's own work (its display and idle callbacks, through the
// page's GL) against the same draws made straight in WebGL and against a
// frame that only clears; the program's JavaScript alone; and the time from
// opening the page to its first frame, on the first visit and from the
// service worker's cache afterwards.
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
import { parseArguments } from './arguments.mjs';
import { median, probedCopy } from './first_frame.mjs';
import { machineLine } from './machine.mjs';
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

// Runs in the page: times `batches` batches of four kinds of frame, each
// batch at least `least` milliseconds, and gives each batch's microseconds
// per frame:
// - program: the program's display and idle callbacks, as the page's loop
//   calls them, drawing through the page's GL;
// - raw: the same draws made here straight in WebGL (a clear, one
//   modelview, three colours, five draws of the box's vertices in a buffer
//   of their own, a flush), the least any GL on top of WebGL can cost;
// - clearOnly: a clear of colour and depth alone;
// each followed by a one-pixel read that waits for its drawing to be done
// (as glFinish does in the desktop benchmark), so that a frame's time holds
// its drawing and not only the handing over of its commands; and
// - programScript and rawScript: program and raw frames back to back with
//   no read between them, so the time is the JavaScript's and the handing
//   over of the commands, without the wait for the drawing (where the
//   engine's WebGL calls do not wait by themselves).
// Between batches the page's own loop runs, as between frames.
async function timeFrames({ least, batches }) {
  const display = wasmTable.get(QuennicGlut.displayFunc);
  const idle = wasmTable.get(QuennicGlut.idleFunc);
  const gl = Module.ctx;
  const pixel = new Uint8Array(4);
  const clearMask = gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT;
  const clearOnly = () => gl.clear(clearMask);
  const program = () => {
    display();
    idle();
  };

  // The raw frame's own shader and buffer, in the page's context (so with
  // its depth test and culling); the page's bindings are put back after
  // each of its batches.
  const shader = (type, source) => {
    const made = gl.createShader(type);
    gl.shaderSource(made, source);
    gl.compileShader(made);
    return made;
  };
  const rawProgram = gl.createProgram();
  gl.attachShader(rawProgram, shader(gl.VERTEX_SHADER, `attribute vec4 position;
    uniform mat4 modelView, projection;
    void main() { gl_Position = projection * (modelView * position); }`));
  gl.attachShader(rawProgram, shader(gl.FRAGMENT_SHADER, `precision mediump float;
    uniform vec4 colour;
    void main() { gl_FragColor = colour; }`));
  gl.bindAttribLocation(rawProgram, 0, 'position');
  gl.linkProgram(rawProgram);
  const where = (name) => gl.getUniformLocation(rawProgram, name);
  const [modelView, projection, colour] = ['modelView', 'projection', 'colour'].map(where);
  const rawBuffer = gl.createBuffer();
  const kBoxFloats = 5 * 4 * 3;
  const vertices = HEAPF32.slice(QuennicGL.vertexPointer >> 2, (QuennicGL.vertexPointer >> 2) + kBoxFloats);
  const red = [1, 0, 0, 1], green = [0, 1, 0, 1], blue = [0, 0, 1, 1];
  const raw = () => {
    gl.clear(clearMask);
    gl.uniformMatrix4fv(modelView, false, QuennicGL.matrices[0]);
    gl.uniform4fv(colour, red);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    gl.drawArrays(gl.TRIANGLE_STRIP, 4, 4);
    gl.uniform4fv(colour, green);
    gl.drawArrays(gl.TRIANGLE_STRIP, 8, 4);
    gl.drawArrays(gl.TRIANGLE_STRIP, 12, 4);
    gl.uniform4fv(colour, blue);
    gl.drawArrays(gl.TRIANGLE_STRIP, 16, 4);
    gl.flush();
  };
  const asRaw = (body) => {
    const saved = {
      program: gl.getParameter(gl.CURRENT_PROGRAM),
      buffer: gl.getParameter(gl.ARRAY_BUFFER_BINDING),
      attribute: gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_BUFFER_BINDING),
      size: gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_SIZE),
      stride: gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_STRIDE),
      offset: gl.getVertexAttribOffset(0, gl.VERTEX_ATTRIB_ARRAY_POINTER),
    };
    gl.useProgram(rawProgram);
    gl.bindBuffer(gl.ARRAY_BUFFER, rawBuffer);
    gl.bufferData(gl.ARRAY_BUFFER, vertices, gl.STATIC_DRAW);
    gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 0, 0);
    gl.uniformMatrix4fv(projection, false, QuennicGL.matrices[1]);
    const result = body();
    gl.bindBuffer(gl.ARRAY_BUFFER, saved.attribute);
    gl.vertexAttribPointer(0, saved.size, gl.FLOAT, false, saved.stride, saved.offset);
    gl.bindBuffer(gl.ARRAY_BUFFER, saved.buffer);
    gl.useProgram(saved.program);
    return result;
  };

  const time = (frame, { read = true } = {}) => {
    const start = performance.now();
    let frames = 0, elapsed = 0;
    do {
      frame();
      if (read) gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      ++frames;
      elapsed = performance.now() - start;
    } while (elapsed < least);
    if (!read) gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    return (elapsed / frames) * 1000;
  };
  const nextFrame = () => new Promise((resolve) => setTimeout(resolve, 0));
  const result = { program: [], raw: [], clearOnly: [], programScript: [], rawScript: [] };
  for (let i = 0; i < batches; ++i) {
    result.program.push(time(program));
    await nextFrame();
    result.raw.push(asRaw(() => time(raw)));
    await nextFrame();
    result.clearOnly.push(time(clearOnly));
    await nextFrame();
    result.programScript.push(time(program, { read: false }));
    await nextFrame();
    result.rawScript.push(asRaw(() => time(raw, { read: false })));
    await nextFrame();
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
      raw: median(frames.raw),
      clearOnly: median(frames.clearOnly),
      programScript: median(frames.programScript),
      rawScript: median(frames.rawScript),
    };
  } finally {
    await engine.close();
  }
}

const copy = probedCopy(options.directory);
let server = null;
try {
  server = await startServer(copy.directory);

  const rows = [];
  for (const name of engines) {
    const found = findEngine(name);
    if (!found.ok) {
      console.log(`${name}: left out: ${found.missing}`);
      continue;
    }
    rows.push(await measure(name, server.url));
  }
  console.log(machineLine());
  console.log(`\nframes: the median of ${options.batches} batches of ${kBatchMilliseconds} ms; ` +
              `start-up from the cache: the median of ${options.loads} loads\n`);
  console.log('| engine | page area | first frame, first visit | first frame, from the cache | program frame | ' +
              'raw WebGL frame | clear-only frame | program / raw | raw / clear-only | program, no wait | raw, no wait |');
  console.log('|---|---|---|---|---|---|---|---|---|---|---|');
  for (const row of rows) {
    console.log(`| ${row.engine} | ${row.size} | ${row.firstVisit.toFixed(0)} ms | ${row.cached.toFixed(0)} ms | ` +
                `${row.program.toFixed(0)} µs | ${row.raw.toFixed(0)} µs | ${row.clearOnly.toFixed(0)} µs | ` +
                `${(row.program / row.raw).toFixed(2)} | ${(row.raw / row.clearOnly).toFixed(2)} | ` +
                `${row.programScript.toFixed(1)} µs | ${row.rawScript.toFixed(1)} µs |`);
  }
} finally {
  server?.stop();
  copy.remove();
}
