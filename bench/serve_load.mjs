#!/usr/bin/env node
// serve_load.mjs - the page's server under load on 127.0.0.1, and nginx
// beside it on the same files where nginx is installed: a number of
// keep-alive connections asking for one file back to back for a set time,
// as it is or compressed. Reports each server's requests per second, the
// median and 99th percentile latency, the errors and its resident memory
// before, after and once idle, and the page's server over nginx.
//
//   node bench/serve_load.mjs [--connections N] [--seconds N] [--path P]
//                             [--accept-encoding E] [--threads N]
//                             [--nginx-workers N] [DIRECTORY]
//
// DIRECTORY is the built page (default build-web/web); P defaults to its
// wasm, and E (the Accept-Encoding sent, such as "gzip, br") to none. The
// load comes from N threads of this process (--threads), so that the client
// is not what limits either server. nginx gets --nginx-workers worker
// processes (1 by default, as the page's server answers on one thread),
// gzip_static with a level-9 .gz beside each file the page's server
// compresses, and a configuration of its own in a temporary directory.
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync,
         writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { Worker } from 'node:worker_threads';
import { gzipSync } from 'node:zlib';

import { parseArguments } from './arguments.mjs';
import { kBucketMs, kBuckets } from './load_thread.mjs';
import { machineLine } from './machine.mjs';
import { freePort } from '../tests/web/engines.mjs';
import { startServer } from '../tests/web/server.mjs';

const kSettleSeconds = 10; // idle time before the last look at a server's memory

const options = parseArguments(process.argv.slice(2),
  'usage: node bench/serve_load.mjs [--connections N] [--seconds N] [--path P] [--accept-encoding E] ' +
  '[--threads N] [--nginx-workers N] [DIRECTORY]',
  { connections: 100, seconds: 20, path: null, 'accept-encoding': null,
    threads: Math.max(1, Math.min(4, availableParallelism() - 2)), 'nginx-workers': 1 },
  { counts: ['connections', 'seconds', 'threads', 'nginx-workers'], texts: ['path', 'accept-encoding'], least: 1 });
// The wasm's name carries its content's hash.
options.path ??= `/${readdirSync(options.directory).find((name) => /^index\.[0-9a-f]+\.wasm$/.test(name))}`;
const threads = Math.min(options.threads, options.connections);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function residentKiB(pid) {
  try {
    return Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m)[1]);
  } catch {
    return 0;
  }
}

// The resident memory of a process and its children (nginx's workers).
function treeKiB(pid) {
  let total = residentKiB(pid);
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (/^PPid:\s+(\d+)/m.exec(readFileSync(`/proc/${name}/status`, 'utf8'))?.[1] === String(pid)) {
        total += residentKiB(name);
      }
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

// Runs the load against the server on `port`; resolves to its figures.
async function runLoad(port, memoryOf) {
  const headers = [`GET ${options.path} HTTP/1.1`, 'Host: 127.0.0.1'];
  if (options['accept-encoding'] !== null) headers.push(`Accept-Encoding: ${options['accept-encoding']}`);
  const request = `${headers.join('\r\n')}\r\n\r\n`;
  const before = memoryOf();
  const started = performance.now();
  const end = Date.now() + options.seconds * 1000;
  const results = await Promise.all(Array.from({ length: threads }, (_, i) => new Promise((resolve, reject) => {
    const connections = Math.floor(options.connections / threads) + (i < options.connections % threads ? 1 : 0);
    new Worker(new URL('./load_thread.mjs', import.meta.url), { workerData: { port, request, end, connections } })
      .once('message', resolve).once('error', reject);
  })));
  const elapsed = (performance.now() - started) / 1000;
  const after = memoryOf();
  await sleep(kSettleSeconds * 1000);
  const settled = memoryOf();

  const buckets = new Uint32Array(kBuckets);
  let bytes = 0, errors = 0;
  for (const counts of results) {
    for (let i = 0; i < kBuckets; ++i) buckets[i] += counts.buckets[i];
    bytes += counts.bytes;
    errors += counts.errors;
  }
  const requests = buckets.reduce((sum, count) => sum + count, 0);
  // The upper edge of the bucket holding the answer at that fraction.
  const percentile = (p) => {
    let seen = 0;
    for (let i = 0; i < kBuckets; ++i) {
      seen += buckets[i];
      if (seen >= Math.max(1, p * requests)) return (i + 1) * kBucketMs;
    }
    return kBuckets * kBucketMs;
  };
  return { requests, perSecond: requests / elapsed, bytesPerSecond: bytes / elapsed, errors,
           size: requests ? bytes / requests : 0, p50: percentile(0.5), p99: percentile(0.99), max: percentile(1),
           before, after, settled };
}

function report(name, result) {
  const change = (result.settled - result.before) / 1024;
  console.log(`${name}: ${Math.round(result.perSecond)} requests a second (${result.requests} in all), ` +
              `${(result.bytesPerSecond / 1e6).toFixed(0)} MB/s of ${Math.round(result.size)}-byte bodies`);
  console.log(`  latency: p50 ${result.p50.toFixed(1)} ms, p99 ${result.p99.toFixed(1)} ms, ` +
              `max ${result.max.toFixed(1)} ms; errors: ${result.errors}`);
  console.log(`  resident memory: ${result.before} KiB before, ${result.after} KiB after, ` +
              `${result.settled} KiB ${kSettleSeconds} s later (${change >= 0 ? '+' : ''}${change.toFixed(1)} MiB)`);
}

function findNginx() {
  for (const candidate of ['nginx', '/usr/sbin/nginx']) {
    if (spawnSync(candidate, ['-v'], { stdio: 'ignore' }).status === 0) return candidate;
  }
  return null;
}

async function waitForPort(port, child) {
  for (let tries = 0; tries < 100 && child.exitCode === null; ++tries) {
    const open = await new Promise((resolve) => {
      const socket = connect(port, '127.0.0.1', () => { socket.destroy(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (open) return true;
    await sleep(50);
  }
  return false;
}

// Starts nginx on a copy of the page's files, with a .gz beside each one
// the page's server compresses; resolves to { port, pid, stop }.
async function startNginx(nginx) {
  const root = mkdtempSync(join(tmpdir(), 'quennic-nginx-'));
  const files = join(root, 'files');
  mkdirSync(files);
  for (const name of readdirSync(options.directory)) {
    copyFileSync(join(options.directory, name), join(files, name));
    if (/\.(html|js|wasm|webmanifest)$/.test(name)) {
      writeFileSync(join(files, `${name}.gz`), gzipSync(readFileSync(join(files, name)), { level: 9 }));
    }
  }
  // Readable by the unprivileged workers nginx starts when run as root.
  for (const path of [root, files]) chmodSync(path, 0o755);
  for (const name of readdirSync(files)) chmodSync(join(files, name), 0o644);
  const port = await freePort();
  const temp = (kind) => `${kind}_temp_path ${join(root, kind)};`;
  writeFileSync(join(root, 'nginx.conf'), `daemon off;
worker_processes ${options['nginx-workers']};
pid ${join(root, 'nginx.pid')};
events { worker_connections 1024; }
http {
  access_log off;
  ${['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map(temp).join('\n  ')}
  types {
    text/html html;
    text/javascript js;
    application/wasm wasm;
    image/png png;
    application/manifest+json webmanifest;
  }
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000000;
  gzip_static on;
  gzip_vary on;
  server {
    listen 127.0.0.1:${port};
    root ${files};
    add_header Cache-Control no-cache;
  }
}
`);
  const child = spawn(nginx, ['-e', join(root, 'error.log'), '-p', root, '-c', join(root, 'nginx.conf')],
                      { stdio: 'ignore' });
  const stop = () => {
    child.kill();
    rmSync(root, { recursive: true, force: true });
  };
  if (!(await waitForPort(port, child))) {
    let log = '';
    try {
      log = readFileSync(join(root, 'error.log'), 'utf8').trim();
    } catch {
      // no log either
    }
    stop();
    throw new Error(`nginx did not start${log ? `: ${log}` : ''}`);
  }
  return { port, pid: child.pid, stop };
}

console.log(machineLine());
console.log(`${options.connections} connections for ${options.seconds} s asking for ${options.path} ` +
            `(${options['accept-encoding'] === null ? 'no Accept-Encoding' : `Accept-Encoding: ${options['accept-encoding']}`}) ` +
            `on 127.0.0.1, from ${threads} thread${threads === 1 ? '' : 's'}`);

const server = await startServer(options.directory).catch(() => process.exit(1)); // the server said why
let ours;
try {
  ours = await runLoad(Number(new URL(server.url).port), () => residentKiB(server.pid));
} finally {
  server.stop();
}
report(`web/serve.mjs, node ${process.version}`, ours);

const nginx = findNginx();
if (nginx === null) {
  console.log('nginx: not installed (Debian\'s package nginx), so nothing to compare with');
} else {
  const version = spawnSync(nginx, ['-v'], { encoding: 'utf8' }).stderr.trim().replace(/^nginx version: /, '');
  const started = await startNginx(nginx);
  let theirs;
  try {
    theirs = await runLoad(started.port, () => treeKiB(started.pid));
  } finally {
    started.stop();
  }
  const workers = options['nginx-workers'];
  report(`${version}, ${workers} worker${workers === 1 ? '' : 's'}, gzip_static`, theirs);
  console.log(`web/serve.mjs / nginx: ${(ours.perSecond / theirs.perSecond).toFixed(2)} of its requests a second`);
}
