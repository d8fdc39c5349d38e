#!/usr/bin/env node
// serve.mjs - serves the built web page over HTTP: on 127.0.0.1 unless
// --lan asks for this machine's network address, so that a phone on the
// same network can open it.
//
//   node web/serve.mjs [--lan] [--port N] [DIRECTORY]
//
// DIRECTORY defaults to build-web/web. Port 0 takes any free port. Only
// the files directly in DIRECTORY are served, and only to GET and HEAD; a
// symbolic link is followed only to a file in DIRECTORY itself. As it may
// face a whole network, a client has a few seconds for its request, and
// connections past a cap are closed at once.

import { createHash } from 'node:crypto';
import { constants } from 'node:fs';
import { open, realpath, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { networkInterfaces } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const kDefaultPort = 8080;

// What a static file server gives a client, in milliseconds: its headers
// and whole request in a few seconds, and an idle connection as long.
const kHeadersTimeout = 5000;
const kRequestTimeout = 5000;
const kIdleTimeout = 5000;
// How often node looks for requests past those times.
const kTimeoutCheckInterval = 500;
const kMaxConnections = 256;

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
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

// The file a request names: a plain file name directly in the directory, or
// index.html for "/". Anything else names nothing (null); a request target
// that is not a path or an http URL is malformed (undefined).
function fileFor(directory, target) {
  let path;
  if (target.startsWith('/')) {
    path = target.split(/[?#]/, 1)[0];
  } else if (/^http:\/\//i.test(target)) {
    try {
      path = new URL(target).pathname;
    } catch {
      return undefined;
    }
  } else {
    return undefined;
  }
  let name;
  try {
    name = decodeURIComponent(path.slice(1));
  } catch {
    return null;
  }
  if (name === '') name = 'index.html';
  if (!/^[A-Za-z0-9_-][A-Za-z0-9._-]*$/.test(name) || !(extname(name) in kTypes)) return null;
  return join(directory, name);
}

// Reads the file if it is a regular file in the directory itself, after any
// symbolic links; null if it is not.
async function readServedFile(directory, file) {
  let handle;
  try {
    const real = await realpath(file);
    if (dirname(real) !== directory) return null;
    handle = await open(real, constants.O_RDONLY | constants.O_NOFOLLOW);
    if (!(await handle.stat()).isFile()) return null;
    return await handle.readFile();
  } catch {
    return null;
  } finally {
    await handle?.close();
  }
}

function hashSource(text) {
  return `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
}

// The page's own scripts, its wasm and its inline script and style blocks,
// named by their hashes; nothing else.
function contentSecurityPolicy(type, body) {
  const scripts = [];
  const styles = [];
  if (type.startsWith('text/html')) {
    const html = body.toString('utf8');
    for (const [, attributes, text] of html.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/gi)) {
      if (!/\ssrc\s*=/i.test(attributes)) scripts.push(hashSource(text));
    }
    for (const [, text] of html.matchAll(/<style[^>]*>([\s\S]*?)<\/style>/gi)) styles.push(hashSource(text));
  }
  return [
    "default-src 'none'",
    ["script-src 'self' 'wasm-unsafe-eval'", ...scripts].join(' '),
    styles.length ? `style-src ${styles.join(' ')}` : "style-src 'none'",
    "connect-src 'self'",
    "img-src 'self' data:",
    "manifest-src 'self'",
    "worker-src 'self'",
    "base-uri 'none'",
    "form-action 'none'",
    "frame-ancestors 'none'",
  ].join('; ');
}

// Headers sent with every answer.
const kCommonHeaders = {
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
  'Cross-Origin-Opener-Policy': 'same-origin',
};

function refuse(response, status, headers = {}) {
  response.writeHead(status, { ...kCommonHeaders, 'Content-Type': 'text/plain; charset=utf-8', ...headers })
    .end(`${status === 404 ? 'not found' : 'bad request'}\n`);
}

async function respond(directory, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { ...kCommonHeaders, Allow: 'GET, HEAD' }).end();
    return;
  }
  const file = fileFor(directory, request.url);
  // HTTP/1.1 asks for a Host header on every request.
  if (file === undefined || (request.httpVersion === '1.1' && request.headers.host === undefined)) {
    refuse(response, 400, { Connection: 'close' });
    return;
  }
  const body = file === null ? null : await readServedFile(directory, file);
  if (body === null) {
    refuse(response, 404);
    return;
  }
  const type = kTypes[extname(file)];
  response.writeHead(200, {
    ...kCommonHeaders,
    'Content-Type': type,
    'Content-Length': body.length,
    'Cache-Control': 'no-cache',
    'Content-Security-Policy': contentSecurityPolicy(type, body),
  });
  response.end(request.method === 'HEAD' ? undefined : body);
}

const options = parseArguments(process.argv.slice(2));
const host = options.lan ? networkAddress() : '127.0.0.1';
if (host === null) usage('--lan: this machine has no network address other than loopback');

let directory;
try {
  directory = await realpath(options.directory);
  if (!(await stat(join(directory, 'index.html'))).isFile()) throw new Error();
} catch {
  usage(`no index.html in ${options.directory}: build the page first`);
}

const server = createServer({
  headersTimeout: kHeadersTimeout,
  requestTimeout: kRequestTimeout,
  keepAliveTimeout: kIdleTimeout,
  connectionsCheckingInterval: kTimeoutCheckInterval,
}, (request, response) => {
  respond(directory, request, response);
});
server.maxConnections = kMaxConnections;
// CONNECT asks for a tunnel, which this server is not.
server.on('connect', (request, socket) => {
  socket.end('HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, HEAD\r\nContent-Length: 0\r\nConnection: close\r\n\r\n');
});
// A connection that sends nothing at all is closed as an idle one.
server.setTimeout(kIdleTimeout, (socket) => socket.destroy());
server.on('error', (error) => {
  console.error(`cannot serve on ${host}:${options.port}: ${error.message}`);
  process.exit(1);
});
server.listen(options.port, host, () => {
  console.log(`Serving ${directory} at http://${host}:${server.address().port}/`);
});
