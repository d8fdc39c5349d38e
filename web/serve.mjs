#!/usr/bin/env node
// serve.mjs - serves the built web page over HTTP: on 127.0.0.1 unless
// --lan asks for this machine's network address, so that a phone on the
// same network can open it.
//
//   node web/serve.mjs [--lan] [--port N] [DIRECTORY]
//
// Only the files directly in DIRECTORY are served, and only to GET and
// HEAD; a symbolic link is followed only to a file in DIRECTORY itself.
// Each file is read once per version and kept in memory with its gzip and
// brotli forms for as long as it is in DIRECTORY, so what a client can make
// the server hold does not grow with what it asks for, nor with the builds
// that replace each other there while it runs. As it may face a whole
// network, a client has a few seconds for its request, a connection gets
// one answer at a time and the next only once the client takes it, and
// connections past a cap are closed at once.

import { createHash } from 'node:crypto';
import { constants, watch } from 'node:fs';
import { open, realpath, stat } from 'node:fs/promises';
import { STATUS_CODES, createServer } from 'node:http';
import { networkInterfaces } from 'node:os';
import { basename, dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { brotliCompress, gzip } from 'node:zlib';

import { brotliOptions, kGzipOptions } from './compression.mjs';
import { contentSecurityPolicy } from './content_policy.mjs';

const kDefaultPort = 8080;
const kDefaultDirectory = fileURLToPath(new URL('../build-web/web/', import.meta.url));

// What a static file server gives a client, in milliseconds: its headers
// and whole request in a few seconds, and an idle connection as long.
const kHeadersTimeout = 5000;
const kRequestTimeout = 5000;
const kIdleTimeout = 5000;
// How often node looks for requests past those times.
const kTimeoutCheckInterval = 500;
const kMaxConnections = 256;

// A file up to this size is compressed before its first answer, in a fifth
// of a second at most (the page's files are a tenth of it or less); a
// larger one is sent as it is until its compressed forms are made, away
// from the requests, which never wait for them.
const kCompressFirst = 256 * 1024;

// After a burst of requests node keeps the heap it grew for them (its young
// generation alone to 32 MiB), and the buffers of files deleted since, until
// a collection finds that allocation has slowed, and with no requests none
// comes: an idle server would hold tens of MiB of files no one can ask for
// for as long as it runs (without these collections, a hundred deleted
// 400 kB files left 26 MiB behind in two runs of four). So collections are
// asked for every kCollectEvery ms, kCollectTimes times, once requests stop.
const kCollectEvery = 2000;
const kCollectTimes = 6;

// A build names its script and wasm after their content (index.<hash>.js),
// so a file of such a name never changes: a browser may keep it without
// asking again, and a reload where no service worker runs (plain HTTP on a
// network, as with --lan) takes them from its cache with no round trip.
// Anything else is asked for again each time it is used.
const kNamedByContent = /^[A-Za-z0-9_-]+\.[0-9a-f]{16}\.[a-z]+$/;
const kKeepForAYear = 'public, max-age=31536000, immutable';

// The types served, and whether they are worth compressing.
const kTypes = {
  '.html': { type: 'text/html; charset=utf-8', compress: true },
  '.js': { type: 'text/javascript; charset=utf-8', compress: true },
  '.wasm': { type: 'application/wasm', compress: true },
  '.png': { type: 'image/png', compress: false },
  '.webmanifest': { type: 'application/manifest+json', compress: true },
};

// Headers sent with every answer.
const kCommonHeaders = {
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
  'Cross-Origin-Opener-Policy': 'same-origin',
};

const kUsage = 'usage: node web/serve.mjs [--lan] [--port N] [DIRECTORY]';

function usage(message) {
  console.error(`${message}\n${kUsage}`);
  process.exit(2);
}

function help() {
  console.log(`${kUsage}

Serves the built web page in DIRECTORY over HTTP.

  --lan     serve on this machine's network address instead of 127.0.0.1,
            so that a phone on the same network can open the page
  --port N  listen on port N (default ${kDefaultPort}; 0 takes any free port)
  --help    print this and exit

DIRECTORY defaults to ${kDefaultDirectory}`);
  process.exit(0);
}

function parseArguments(argv) {
  const options = { lan: false, port: kDefaultPort, directory: kDefaultDirectory };
  for (let i = 0; i < argv.length; ++i) {
    const argument = argv[i];
    if (argument === '--help' || argument === '-h') {
      help();
    } else if (argument === '--lan') {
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

// The name of the file a request names: a plain file name directly in the
// directory, or index.html for "/". Anything else names nothing (null); a
// request target that is not a path or an http URL is malformed (undefined).
function fileFor(target) {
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
  return name;
}

const gzipAsync = promisify(gzip);
const brotliAsync = promisify(brotliCompress);

// The compressed forms of a file's body that are smaller than it, each made
// by form(coding, body, etag).
async function compressedForms(body, tag, form) {
  const [gzipped, brotli] = await Promise.all([
    gzipAsync(body, kGzipOptions),
    brotliAsync(body, brotliOptions(body.length)),
  ]);
  const forms = {};
  if (brotli.length < body.length) forms.br = form('br', brotli, `"${tag}-br"`);
  if (gzipped.length < body.length) forms.gzip = form('gzip', gzipped, `"${tag}-gz"`);
  return forms;
}

// The page's <link rel="preload"> elements as a Link header, which a
// browser acts on as soon as the answer's headers come, before it has read
// the page; empty if it has none.
function preloadLinks(html) {
  const links = [];
  for (const [element] of html.matchAll(/<link\s[^>]*>/gi)) {
    const attribute = (name) => new RegExp(`\\s${name}(?:="([^"]*)")?`, 'i').exec(element);
    if (attribute('rel')?.[1]?.toLowerCase() !== 'preload') continue;
    const href = attribute('href')?.[1];
    const as = attribute('as')?.[1];
    if (!href || !as || /[<>;,\s]/.test(href + as)) continue;
    links.push(`<${href}>; rel=preload; as=${as}${attribute('crossorigin') ? '; crossorigin' : ''}`);
  }
  return links.join(', ');
}

// A served file as it was when read: its forms by content coding, each with
// its body and the whole headers of its 200 and 304 answers, made once. A
// large file's compressed forms join its entry once they are made.
async function makeEntry(name, body) {
  const { type, compress } = kTypes[extname(name)];
  const shared = { ...kCommonHeaders, 'Content-Type': type,
                   'Cache-Control': kNamedByContent.test(basename(name)) ? kKeepForAYear : 'no-cache' };
  if (compress) shared.Vary = 'Accept-Encoding';
  if (type.startsWith('text/html')) {
    const html = body.toString('utf8');
    shared['Content-Security-Policy'] = contentSecurityPolicy(html);
    const preloads = preloadLinks(html);
    if (preloads) shared.Link = preloads;
  }
  const form = (coding, formBody, etag) => {
    const unchanged = { ...shared, ETag: etag };
    if (coding !== 'identity') unchanged['Content-Encoding'] = coding;
    return { body: formBody, etag, unchanged, whole: { ...unchanged, 'Content-Length': formBody.length } };
  };
  const tag = createHash('sha256').update(body).digest('base64url').slice(0, 22);
  const forms = { identity: form('identity', body, `"${tag}"`) };
  if (compress && body.length <= kCompressFirst) {
    Object.assign(forms, await compressedForms(body, tag, form));
  } else if (compress) {
    compressedForms(body, tag, form).then((compressed) => Object.assign(forms, compressed), () => {});
  }
  return { forms };
}

// The files read so far, by real path: the version read (from its stat) and
// the entry, or the promise of it while it is being read, so that many
// requests for a new file read it once. A changed file replaces its entry.
const entries = new Map();

// The entries of names asked for, while the directory is watched: a request
// for one of them makes no file-system call. Any change in the directory
// (a file written, renamed in or deleted, or the directory itself moved)
// drops them all, and each is looked up again when it is next asked for.
// Where the directory cannot be watched (no inotify watches left), every
// request looks at its file's version, and a deleted file's entry stays.
const held = new Map();
const watched = { watcher: null, version: null, changes: 0 };

function forgetAll() {
  held.clear();
  entries.clear();
  ++watched.changes;
}

// Watches the directory, again if it has changed since it was watched:
// a file added or taken away changes its time, and a directory deleted and
// made anew by a build (perhaps with the same inode) is another one. Called
// on the way to a file held by no name.
async function watchDirectory(directory) {
  let stats;
  try {
    stats = await stat(directory);
  } catch {
    return;
  }
  const version = `${stats.dev}:${stats.ino}:${stats.ctimeMs}`;
  if (watched.watcher !== null && watched.version === version) return;
  watched.watcher?.close();
  watched.watcher = null;
  forgetAll();
  try {
    watched.watcher = watch(directory, { persistent: false }, forgetAll).on('error', () => {
      watched.watcher?.close();
      watched.watcher = null;
      forgetAll();
    });
    watched.version = version;
  } catch {
    // Not watched: requests look at their files (above).
  }
}

function versionOf(stats) {
  return `${stats.dev}:${stats.ino}:${stats.size}:${stats.mtimeMs}:${stats.ctimeMs}`;
}

async function readEntry(real, version) {
  let handle;
  try {
    handle = await open(real, constants.O_RDONLY | constants.O_NOFOLLOW);
    const stats = await handle.stat();
    if (!stats.isFile()) return null;
    const body = await handle.readFile();
    return { version: versionOf(stats) === version ? version : null, entry: await makeEntry(real, body) };
  } finally {
    await handle?.close();
  }
}

// The entry of a regular file in the directory itself, after any symbolic
// links; null if there is none.
async function lookUp(directory, file) {
  try {
    const real = await realpath(file);
    if (dirname(real) !== directory) return null;
    const stats = await stat(real);
    if (!stats.isFile()) return null;
    const version = versionOf(stats);
    const known = entries.get(real);
    if (known?.version === version) return await known.entry;
    const reading = readEntry(real, version).then((read) => {
      // A file that changed while it was read is read again next time.
      if (read === null || read.version === null) {
        if (entries.get(real)?.entry === reading) entries.delete(real);
        return read?.entry ?? null;
      }
      return read.entry;
    });
    entries.set(real, { version, entry: reading });
    reading.catch(() => { if (entries.get(real)?.entry === reading) entries.delete(real); });
    return await reading;
  } catch {
    return null;
  }
}

// The entry of the file `name` in the directory, held for later requests
// unless the directory changed while it was looked up.
async function entryFor(directory, name) {
  const entry = held.get(name);
  if (entry !== undefined) return entry;
  await watchDirectory(directory);
  const changes = watched.changes;
  const found = await lookUp(directory, join(directory, name));
  if (found !== null && watched.watcher !== null && watched.changes === changes) held.set(name, found);
  return found;
}

// The content codings a client takes, by its Accept-Encoding: each with
// its weight, "*" standing for any other; identity unless refused.
function acceptedCodings(header) {
  const weights = new Map();
  for (const part of (header ?? '').split(',')) {
    const [coding, ...parameters] = part.trim().toLowerCase().split(';');
    if (!coding) continue;
    let weight = 1;
    for (const parameter of parameters) {
      const [name, value] = parameter.trim().split('=');
      if (name === 'q') weight = Number(value);
    }
    if (Number.isFinite(weight)) weights.set(coding, weight);
  }
  // Unnamed, the file as it is comes after every coding the client names.
  return (coding) => weights.get(coding) ?? weights.get('*') ?? (coding === 'identity' ? 0.001 : 0);
}

// The weights of the codings served, by Accept-Encoding, for the few
// headers that clients send over and over.
const kWeightsKept = 64;
const weightsKept = new Map();

function weightsOf(acceptEncoding = '') {
  let weights = weightsKept.get(acceptEncoding);
  if (weights === undefined) {
    const weightOf = acceptedCodings(acceptEncoding);
    weights = { identity: weightOf('identity'), gzip: weightOf('gzip'), br: weightOf('br') };
    if (weightsKept.size >= kWeightsKept) weightsKept.clear();
    weightsKept.set(acceptEncoding, weights);
  }
  return weights;
}

// The form to send: of those the client takes, the one it weighs most,
// brotli before gzip before the file as it is; the file as it is when the
// client takes none of them.
function chooseForm(forms, acceptEncoding) {
  const weights = weightsOf(acceptEncoding);
  let best = 'identity';
  for (const coding of ['gzip', 'br']) {
    if (forms[coding] && weights[coding] > 0 && weights[coding] >= weights[best]) best = coding;
  }
  return best;
}

// Whether If-None-Match names the form's tag (weakly compared, as RFC 9110
// asks for it).
function notModified(ifNoneMatch, etag) {
  if (ifNoneMatch === undefined) return false;
  if (ifNoneMatch.trim() === '*') return true;
  return ifNoneMatch.split(',').some((tag) => tag.trim().replace(/^W\//, '') === etag);
}

function refuse(response, status, headers = {}) {
  const body = `${status === 404 ? 'not found' : STATUS_CODES[status].toLowerCase()}\n`;
  response.writeHead(status, {
    ...kCommonHeaders,
    'Content-Type': 'text/plain; charset=utf-8',
    'Content-Length': Buffer.byteLength(body),
    ...headers,
  }).end(body);
}

// The whole answer of a status line node would send on its own, with the
// headers of every other answer, for a socket that has no request object.
function rawAnswer(status, extra = {}) {
  const body = `${STATUS_CODES[status].toLowerCase()}\n`;
  const headers = { ...kCommonHeaders, 'Content-Type': 'text/plain; charset=utf-8',
                    'Content-Length': Buffer.byteLength(body), Connection: 'close', ...extra };
  return `HTTP/1.1 ${status} ${STATUS_CODES[status]}\r\n` +
         Object.entries(headers).map(([name, value]) => `${name}: ${value}\r\n`).join('') + `\r\n${body}`;
}

// The status node's parser errors stand for; anything else is a bad request.
const kClientErrorStatus = {
  HPE_HEADER_OVERFLOW: 431,
  ERR_HTTP_REQUEST_TIMEOUT: 408,
  HPE_CHUNK_EXTENSIONS_OVERFLOW: 413,
};

function hostCount(request) {
  let count = 0;
  for (let i = 0; i < request.rawHeaders.length; i += 2) {
    if (request.rawHeaders[i].toLowerCase() === 'host') ++count;
  }
  return count;
}

async function respond(directory, request, response) {
  ++answered;
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    refuse(response, 405, { Allow: 'GET, HEAD' });
    return;
  }
  const file = fileFor(request.url);
  // HTTP/1.1 asks for exactly one Host header on every request.
  const hosts = hostCount(request);
  if (file === undefined || hosts > 1 || (request.httpVersion === '1.1' && hosts === 0)) {
    refuse(response, 400, { Connection: 'close' });
    return;
  }
  const entry = file === null ? null : await entryFor(directory, file);
  if (entry === null) {
    refuse(response, 404);
    return;
  }
  const form = entry.forms[chooseForm(entry.forms, request.headers['accept-encoding'])];
  if (notModified(request.headers['if-none-match'], form.etag)) {
    response.writeHead(304, form.unchanged).end();
    return;
  }
  response.writeHead(200, form.whole);
  response.end(request.method === 'HEAD' ? undefined : form.body);
}

let answered = 0; // requests answered so far

// The first collection that finds allocation slowed comes once the requests
// have stopped for longer than V8 looks back (5 s), so there are several.
function collectWhenIdle() {
  setFlagsFromString('--expose-gc');
  const collectGarbage = runInNewContext('gc');
  let seen = 0;
  let left = 0;
  setInterval(() => {
    if (answered !== seen) {
      seen = answered;
      left = kCollectTimes;
    } else if (left > 0) {
      --left;
      collectGarbage();
    }
  }, kCollectEvery).unref();
}

// Answers a connection's requests one at a time, each once the client has
// taken in the one before: a client that sends many requests and reads
// none holds one answer's worth of the server's memory, not one per request.
const queues = new WeakMap();

function answerInTurn(directory, request, response) {
  const socket = request.socket;
  const previous = queues.get(socket) ?? Promise.resolve();
  const turn = previous.then(async () => {
    if (socket.destroyed) return;
    if (socket.writableNeedDrain) {
      await new Promise((resolve) => {
        const done = () => { socket.off('drain', done); socket.off('close', done); resolve(); };
        socket.on('drain', done);
        socket.on('close', done);
      });
      if (socket.destroyed) return;
    }
    await respond(directory, request, response);
    if (!response.writableFinished) {
      await new Promise((resolve) => response.on('close', resolve).on('finish', resolve));
    }
  }).catch(() => socket.destroy());
  queues.set(socket, turn);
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

collectWhenIdle();

const server = createServer({
  headersTimeout: kHeadersTimeout,
  requestTimeout: kRequestTimeout,
  keepAliveTimeout: kIdleTimeout,
  connectionsCheckingInterval: kTimeoutCheckInterval,
}, (request, response) => {
  answerInTurn(directory, request, response);
});
server.maxConnections = kMaxConnections;
// A GET or HEAD has no body to wait for, so "Expect: 100-continue" gets the
// answer itself; any other expectation cannot be met.
server.on('checkContinue', (request, response) => answerInTurn(directory, request, response));
server.on('checkExpectation', (request, response) => refuse(response, 417, { Connection: 'close' }));
// CONNECT asks for a tunnel, which this server is not.
server.on('connect', (request, socket) => {
  socket.end(rawAnswer(405, { Allow: 'GET, HEAD' }), () => socket.destroy());
});
// What node's parser refuses, answered as the server answers the rest.
server.on('clientError', (error, socket) => {
  if (error.code === 'ECONNRESET' || !socket.writable) {
    socket.destroy();
    return;
  }
  // Closed once the answer is out, whether or not the client closes its side.
  socket.end(rawAnswer(kClientErrorStatus[error.code] ?? 400), () => socket.destroy());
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
