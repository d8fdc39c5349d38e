#!/usr/bin/env node
// page_start.mjs - how soon the page draws its first frame on a phone: in
// Chromium with its processor slowed 4 times, over a link of 150 ms round
// trips, 1.6 Mbit/s down and 750 kbit/s up (a slow 4G link), on the first
// visit (cold: no cache, no service worker) and on later ones (warm: the
// service worker has the page). With --against, another build of the page
// (such as the last release's) is measured in turns with this one, and the
// ratios of their medians are printed.
//
//   node bench/page_start.mjs [--runs N] [--warm N] [--against OTHER]
//                             [--round-trip MS] [--down KBITS] [--up KBITS]
//                             [--slowdown N] [DIRECTORY]
//
// DIRECTORY is the built page (default build-web/web). Each page is served
// by web/serve.mjs behind a proxy of this benchmark's (slow_link.mjs) that
// slows everything the browser fetches, the worker's fetches too, which
// Chromium's own network throttling leaves alone. A run opens each page in
// a new browser context and then reloads it --warm times once the service
// worker has it; the first frame is the first clear of the canvas, in ms
// from the start of the navigation.
import { parseArguments } from './arguments.mjs';
import { median, probedCopy } from './first_frame.mjs';
import { machineLine } from './machine.mjs';
import { startSlowLink } from './slow_link.mjs';
import { findEngine, launchChromium } from '../tests/web/engines.mjs';
import { startServer } from '../tests/web/server.mjs';
import { waitUntil } from '../tests/web/session.mjs';

const kUsage = 'usage: node bench/page_start.mjs [--runs N] [--warm N] [--against OTHER] [--round-trip MS] ' +
               '[--down KBITS] [--up KBITS] [--slowdown N] [DIRECTORY]';
const options = parseArguments(process.argv.slice(2), kUsage,
  { runs: 5, warm: 3, against: null, 'round-trip': 150, down: 1600, up: 750, slowdown: 4 },
  { counts: ['runs', 'warm', 'round-trip', 'down', 'up', 'slowdown'], texts: ['against'], least: 1 });
const kViewport = { width: 240, height: 320 };
const kWait = 60000; // ms for a first frame or the worker, past which the run fails

const found = findEngine('chromium');
if (!found.ok) {
  console.error(`page_start: ${found.missing}`);
  process.exit(1);
}

const waitFor = (page, predicate, what) => waitUntil(() => page.evaluate(predicate), what, kWait);

const firstFrame = async (page) => {
  await waitFor(page, () => window.quennicFirstFrame !== null, 'first frame');
  return page.evaluate(() => window.quennicFirstFrame);
};

// One run of a page, in a browser of its own, so that nothing one page left
// in the browser speeds up the other: its cold first frame and the median
// of its warm ones.
async function run(url) {
  const browser = await launchChromium();
  try {
    const context = await browser.newContext({ viewport: kViewport });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: options.slowdown });
    await page.goto(url, { waitUntil: 'commit' });
    const cold = await firstFrame(page);
    await waitFor(page, async () => Boolean(navigator.serviceWorker?.controller) && (await caches.keys()).length > 0,
                  'service worker with the page');
    const warm = [];
    for (let i = 0; i < options.warm; ++i) {
      await page.reload({ waitUntil: 'commit' });
      warm.push(await firstFrame(page));
    }
    return { cold, warm: median(warm), version: browser.version() };
  } finally {
    await browser.close();
  }
}

// A page served behind its own slow link: { name, url, runs, stop }.
async function servePage(name, directory) {
  const copy = probedCopy(directory);
  const server = await startServer(copy.directory);
  const link = await startSlowLink(Number(new URL(server.url).port), {
    roundTripMs: options['round-trip'],
    downBitsPerSecond: options.down * 1000,
    upBitsPerSecond: options.up * 1000,
  });
  return {
    name, url: `http://127.0.0.1:${link.port}/`, runs: [],
    stop: () => { link.close(); server.stop(); copy.remove(); },
  };
}

const pages = [await servePage(`this build (${options.directory})`, options.directory)];
if (options.against !== null) pages.push(await servePage(`other (${options.against})`, options.against));
try {
  for (let i = 0; i < options.runs; ++i) {
    // Each page goes first in every other run.
    for (const page of i % 2 ? [...pages].reverse() : pages) page.runs.push(await run(page.url));
  }
  console.log(machineLine());
  console.log(`Chromium ${pages[0].runs[0].version}, ${kViewport.width} x ${kViewport.height}, processor slowed ` +
              `${options.slowdown} times; link: ${options['round-trip']} ms round trips, ` +
              `${options.down / 1000} Mbit/s down, ${options.up / 1000} Mbit/s up`);
  console.log(`first frame, ms from navigation: the median of ${options.runs} runs (their range), ` +
              `warm: of ${options.warm} loads a run`);
  const summary = pages.map((page) => {
    const cold = page.runs.map((result) => result.cold);
    const warm = page.runs.map((result) => result.warm);
    console.log(`${page.name}\n  cold ${median(cold).toFixed(0)} (${Math.min(...cold).toFixed(0)}-` +
                `${Math.max(...cold).toFixed(0)}), warm ${median(warm).toFixed(0)} ` +
                `(${Math.min(...warm).toFixed(0)}-${Math.max(...warm).toFixed(0)})\n` +
                `  cold, run by run: ${cold.map((ms) => ms.toFixed(0)).join(' ')}`);
    return { cold: median(cold), warm: median(warm) };
  });
  if (summary.length === 2) {
    console.log(`this build / other: cold ${(summary[0].cold / summary[1].cold).toFixed(2)}, ` +
                `warm ${(summary[0].warm / summary[1].warm).toFixed(2)}`);
  }
} finally {
  for (const page of pages) page.stop();
}
