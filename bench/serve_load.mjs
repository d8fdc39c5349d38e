#!/usr/bin/env node
// serve_load.mjs - the page's server under load on 127.0.0.1: a number of
// keep-alive connections asking for one file back to back for a set time,
// as it is or compressed. Reports requests per second, the median and 99th
// percentile latency, the errors, and the server's resident memory before,
// after and once idle.
//
//   node bench/serve_load.mjs [--connections N] [--seconds N] [--path P]
//                             [--accept-encoding E] [DIRECTORY]
//
// DIRECTORY is the built page (default build-web/web); P defaults to its
// wasm, and E (the Accept-Encoding sent, such as "gzip, br") to none.
import { readFileSync, readdirSync } from 'node:fs';
import { Agent, get } from 'node:http';

import { parseArguments } from './arguments.mjs';
import { startServer } from '../tests/web/server.mjs';

const kSettleSeconds = 10; // idle time before the last look at the server's memory

const options = parseArguments(process.argv.slice(2),
  'usage: node bench/serve_load.mjs [--connections N] [--seconds N] [--path P] [--accept-encoding E] [DIRECTORY]',
  { connections: 100, seconds: 20, path: null, 'accept-encoding': null },
  { counts: ['connections', 'seconds'], texts: ['path', 'accept-encoding'], least: 1 });
// The wasm's name carries its content's hash.
options.path ??= `/${readdirSync(options.directory).find((name) => /^index\.[0-9a-f]+\.wasm$/.test(name))}`;
const headers = options['accept-encoding'] === null ? {} : { 'accept-encoding': options['accept-encoding'] };

function residentKiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(status.match(/^VmRSS:\s+(\d+)/m)[1]);
}

// One request; resolves to its latency in milliseconds, or null on an error.
function once(agent, url) {
  return new Promise((resolve) => {
    const started = performance.now();
    get(url, { agent, headers }, (response) => {
      response.on('data', () => {});
      response.on('end', () => resolve(response.statusCode === 200 ? performance.now() - started : null));
      response.on('error', () => resolve(null));
    }).on('error', () => resolve(null));
  });
}

const server = await startServer(options.directory).catch(() => process.exit(1)); // the server said why
try {
  const url = new URL(options.path, server.url).href;
  const agent = new Agent({ keepAlive: true, maxSockets: options.connections });
  const before = residentKiB(server.pid);
  const latencies = [];
  let errors = 0;
  let bytes = 0;
  const { size, encoding } = await new Promise((resolve) => get(url, { headers }, (response) => {
    let length = 0;
    response.on('data', (chunk) => { length += chunk.length; });
    response.on('end', () => resolve({ size: length, encoding: response.headers['content-encoding'] ?? 'identity' }));
  }));

  const started = performance.now();
  const end = started + options.seconds * 1000;
  await Promise.all(Array.from({ length: options.connections }, async () => {
    while (performance.now() < end) {
      const latency = await once(agent, url);
      if (latency === null) ++errors;
      else { latencies.push(latency); bytes += size; }
    }
  }));
  const elapsed = (performance.now() - started) / 1000;
  const after = residentKiB(server.pid);
  agent.destroy();
  await new Promise((resolve) => setTimeout(resolve, kSettleSeconds * 1000));
  const settled = residentKiB(server.pid);

  latencies.sort((a, b) => a - b);
  const percentile = (p) => latencies[Math.min(latencies.length - 1, Math.floor(p * latencies.length))];
  console.log(`${options.connections} connections for ${options.seconds} s asking for ${options.path} ` +
              `(${size} bytes, ${encoding}) on 127.0.0.1, node ${process.version}`);
  console.log(`requests: ${latencies.length}, ${Math.round(latencies.length / elapsed)} a second, ` +
              `${(bytes / elapsed / 1e6).toFixed(0)} MB/s`);
  console.log(`latency: p50 ${percentile(0.5).toFixed(1)} ms, p99 ${percentile(0.99).toFixed(1)} ms, ` +
              `max ${latencies.at(-1).toFixed(1)} ms`);
  console.log(`errors: ${errors}`);
  console.log(`server resident memory: ${before} KiB before, ${after} KiB after, ` +
              `${settled} KiB ${kSettleSeconds} s later`);
} finally {
  server.stop();
}
