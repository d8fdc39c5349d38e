// run.mjs - runs one file of browser tests under node's test runner, or
// reports it skipped (status 77) and names what to install when the
// browser or its driver is missing.
//
//   node tests/web/run.mjs FILE.test.mjs
//
// QUENNIC_WEB_DIR names the built page and QUENNIC_FIT_FRAME the frame
// fitter; ctest sets both.
import { spawnSync } from 'node:child_process';
import { accessSync, constants, existsSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { createRequire } from 'node:module';

function skip(message) {
  console.log(`skipped: ${message}`);
  process.exit(77);
}

function onPath(name) {
  for (const directory of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = join(directory, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  return null;
}

const [file] = process.argv.slice(2);
for (const name of ['QUENNIC_WEB_DIR', 'QUENNIC_FIT_FRAME']) {
  if (!process.env[name]) throw new Error(`${name} is not set`);
}
if (!existsSync(join(process.env.QUENNIC_WEB_DIR, 'index.html')))
  throw new Error(`no page in ${process.env.QUENNIC_WEB_DIR}`);

try {
  createRequire(import.meta.url).resolve('playwright-core');
} catch {
  skip('playwright-core is not installed; run npm ci --prefix tests/web');
}
const browser = process.env.QUENNIC_CHROMIUM || onPath('chromium') || onPath('chromium-browser');
if (!browser) skip('Chromium not found on PATH; install the chromium package');

const result = spawnSync(process.execPath, ['--test', '--test-concurrency=1', file], {
  stdio: 'inherit',
  env: { ...process.env, QUENNIC_CHROMIUM: browser },
});
process.exit(result.status ?? 1);
