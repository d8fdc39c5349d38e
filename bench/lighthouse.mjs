#!/usr/bin/env node
// lighthouse.mjs - Lighthouse's audit of the web page as web/serve.mjs
// serves it, in Chromium, as a phone (Lighthouse's own throttled mobile
// run) and as a desktop: the scores for accessibility, best practices and
// SEO with any audit that failed, and the performance metrics it can
// measure on a page that is one canvas (first contentful paint, speed
// index, and the blocking time of the long tasks where it cannot give the
// total blocking time), each the median of the runs.
//
//   npm ci --prefix bench
//   node bench/lighthouse.mjs [--runs N] [DIRECTORY]
//
// DIRECTORY is the built page (default build-web/web). Lighthouse 12.2.3 is
// pinned in bench/package.json: it is the last release that runs on
// Debian 12's Node.js 18.
import { createRequire } from 'node:module';

import { parseArguments } from './arguments.mjs';
import { machineLine } from './machine.mjs';
import { chromiumArgs, findEngine } from '../tests/web/engines.mjs';
import { startServer } from '../tests/web/server.mjs';

const options = parseArguments(process.argv.slice(2),
  'usage: node bench/lighthouse.mjs [--runs N] [DIRECTORY]', { runs: 3 }, { counts: ['runs'], least: 1 });

const kCategories = ['accessibility', 'best-practices', 'seo', 'performance'];
const kMetrics = [
  ['first-contentful-paint', 'first contentful paint', 'ms'],
  ['speed-index', 'speed index', 'ms'],
  ['total-blocking-time', 'total blocking time', 'ms'],
];

const require = createRequire(import.meta.url);
let lighthouse, desktopConfig, chromeLauncher;
try {
  ({ default: lighthouse } = await import('lighthouse'));
  ({ default: desktopConfig } = await import('lighthouse/core/config/desktop-config.js'));
  chromeLauncher = await import('chrome-launcher');
} catch {
  console.error('Lighthouse is not installed; run npm ci --prefix bench');
  process.exit(1);
}
const chromium = findEngine('chromium');
if (!chromium.ok) {
  console.error(chromium.missing);
  process.exit(1);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

const server = await startServer(options.directory).catch(() => process.exit(1)); // the server said why
const browser = await chromeLauncher.launch({
  chromePath: chromium.executable,
  chromeFlags: ['--headless=new', ...chromiumArgs([])],
});
try {
  const version = require('lighthouse/package.json').version;
  console.log(machineLine());
  console.log(`Lighthouse ${version}, ${options.runs} runs each, of ${server.url} in ${chromium.executable}`);
  for (const [formFactor, config] of [['mobile', undefined], ['desktop', desktopConfig]]) {
    const runs = [];
    for (let run = 0; run < options.runs; ++run) {
      const result = await lighthouse(server.url, { port: browser.port, output: 'json', logLevel: 'error',
                                                    onlyCategories: kCategories }, config);
      runs.push(result.lhr);
    }
    // Lighthouse gives no performance score where it could not measure
    // every metric the score is made of (a canvas has no largest
    // contentful paint).
    const scores = kCategories.map((id) => {
      const measured = runs.map((lhr) => lhr.categories[id].score).filter((score) => score !== null);
      return `${id} ${measured.length ? Math.round(median(measured) * 100) : 'none'}`;
    });
    console.log(`${formFactor} (${runs[0].environment.hostUserAgent.match(/Chrome\/[\d.]+/)?.[0] ?? 'Chromium'}):`);
    console.log(`  scores: ${scores.join(', ')}`);
    for (const [id, name, unit] of kMetrics) {
      const values = runs.map((lhr) => lhr.audits[id].numericValue).filter(Number.isFinite);
      const why = runs.at(-1).audits[id].errorMessage;
      console.log(`  ${name}: ${values.length ? `${Math.round(median(values))} ${unit}` : `not measured (${why})`}`);
    }
    // The mobile figures above are Lighthouse's simulation of a throttled
    // load from the one it watched; this is what it watched.
    const observed = runs.map((lhr) => lhr.audits.metrics?.details?.items?.[0]?.observedFirstContentfulPaint)
      .filter(Number.isFinite);
    console.log(`  first contentful paint as watched, unthrottled: ` +
                `${observed.length ? `${Math.round(median(observed))} ms` : 'not measured'}`);
    // Lighthouse's total blocking time needs a largest contentful paint,
    // which a canvas never is; the same sum over the long tasks it lists
    // stands in for it.
    const longTasks = runs.map((lhr) => lhr.audits['long-tasks'].details?.items ?? []);
    const blocking = longTasks.map((tasks) => tasks.reduce((sum, task) => sum + Math.max(0, task.duration - 50), 0));
    console.log(`  blocking time of the long tasks: ${Math.round(median(blocking))} ms ` +
                `(${median(longTasks.map((tasks) => tasks.length))} tasks over 50 ms)`);
    // What kept a category under 100, from the last run.
    const last = runs.at(-1);
    for (const id of kCategories.filter((category) => category !== 'performance')) {
      for (const ref of last.categories[id].auditRefs) {
        const audit = last.audits[ref.id];
        if (ref.weight > 0 && audit.score !== null && audit.score < 1)
          console.log(`  failed (${id}): ${ref.id}: ${audit.title}`);
      }
    }
  }
} finally {
  await browser.kill();
  server.stop();
}
