#!/usr/bin/env node
// serve.mjs - serves the built web page over HTTP: on 127.0.0.1 unless
// --lan asks for this machine's network address, so that a phone on the
// same network can open it.
//
//   node web/serve.mjs [--lan] [--port N] [DIRECTORY]
//
// DIRECTORY defaults to build-web/web. Port 0 takes any free port. Only
// the files directly in DIRECTORY are served, and only to GET and HEAD.

import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const kDefaultPort = 8080;
const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

function usage(message) {
  console.error(`${message}\nusage: node web/serve.mjs [--lan] [--port N] [DIRECTORY]`);
  process.exit(2);
}

function parseArguments(argv) {
  const options = {
    lan: false,
    port: kDefaultPort,
    directory: fileURLToPath(new URL('../build-web/web/', import.meta.url)),
  };
  for (let i = 0; i < argv.length; ++i) {
    const argument = argv[i];
    if (argument === '--lan') {
      options.lan = true;
    } else if (argument === '--port') {
      const port = Number(argv[++i]);
      if (!Number.isInteger(port) || port < 0 || port > 65535) usage(`not a port: ${argv[i]}`);
      options.port = port;
    } else if (argument.startsWith('-')) {
      usage(`unknown option: ${argument}`);
    } else {
      options.directory = resolve(argument);
    }
  }
  return options;
}

// The first IPv4 address of this machine that is not loopback.
function networkAddress() {
  for (const addresses of Object.values(networkInterfaces())) {
    for (const address of addresses ?? []) {
      if (address.family === 'IPv4' && !address.internal) return address.address;
    }
  }
  return null;
}

// The file a request path names: a plain file name directly in the
// directory, or index.html for "/". Anything else names nothing.
function fileFor(directory, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://host').pathname).slice(1);
  } catch {
    return null;
  }
  if (name === '') name = 'index.html';
  if (!/^[A-Za-z0-9_-][A-Za-z0-9._-]*$/.test(name) || !(extname(name) in kTypes)) return null;
  return join(directory, name);
}

async function respond(directory, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const file = fileFor(directory, request.url);
  let body;
  try {
    if (file === null || !(await stat(file)).isFile()) throw new Error('not a file');
    body = await readFile(file);
  } catch {
    response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
    return;
  }
  response.writeHead(200, {
    'Content-Type': kTypes[extname(file)],
    'Content-Length': body.length,
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
  });
  response.end(request.method === 'HEAD' ? undefined : body);
}

const options = parseArguments(process.argv.slice(2));
const host = options.lan ? networkAddress() : '127.0.0.1';
if (host === null) usage('--lan: this machine has no network address other than loopback');

try {
  if (!(await stat(join(options.directory, 'index.html'))).isFile()) throw new Error();
} catch {
  usage(`no index.html in ${options.directory}: build the page first`);
}

const server = createServer((request, response) => {
  respond(options.directory, request, response);
});
server.on('error', (error) => {
  console.error(`cannot serve on ${host}:${options.port}: ${error.message}`);
  process.exit(1);
});
server.listen(options.port, host, () => {
  console.log(`Serving ${options.directory} at http://${host}:${server.address().port}/`);
});
