// run.mjs - runs one file of browser tests in one engine under node's test
// runner, or reports it skipped (status 77) and names what to install when
// the engine or its driver is missing.
//
//   node tests/web/run.mjs chromium|firefox|webkit FILE.test.mjs
//
// QUENNIC_WEB_DIR names the built page and QUENNIC_FIT_FRAME the frame
// fitter; ctest sets both.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { basename, join } from 'node:path';

import { findEngine, installed, kEngines, kInstallModules } from './engines.mjs';

// The modules a file of cases imports beyond the engines' drivers.
const kSuiteModules = { 'access.test.mjs': ['axe-core'] };

const [engine, file] = process.argv.slice(2);
if (!kEngines.includes(engine) || !file) {
  console.error(`usage: node run.mjs ${kEngines.join('|')} FILE.test.mjs`);
  process.exit(2);
}
for (const name of ['QUENNIC_WEB_DIR', 'QUENNIC_FIT_FRAME']) {
  if (!process.env[name]) throw new Error(`${name} is not set`);
}
if (!existsSync(join(process.env.QUENNIC_WEB_DIR, 'index.html')))
  throw new Error(`no page in ${process.env.QUENNIC_WEB_DIR}`);

const found = findEngine(engine);
const module = (kSuiteModules[basename(file)] ?? []).find((name) => !installed(name));
if (!found.ok || module) {
  console.log(`skipped: ${found.ok ? `${module} is not installed; ${kInstallModules}` : found.missing}`);
  process.exit(77);
}

const result = spawnSync(process.execPath, ['--test', '--test-concurrency=1', file], {
  stdio: 'inherit',
  env: { ...process.env, QUENNIC_ENGINE: engine },
});
process.exit(result.status ?? 1);
