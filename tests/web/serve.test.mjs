// serve.test.mjs - the page's server: what it sends, with which type and
// headers, that nothing outside its one directory can be had from it, and
// that malformed, hostile and slow clients get nowhere. All traffic goes to
// 127.0.0.1 and is bounded in count and time.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { mkdir, mkdtemp, rename, rm, symlink, writeFile } from 'node:fs/promises';
import { request } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { startServer } from './server.mjs';

// A page with an inline script and style, as the built one has.
const kScript = '\n  var Module = {};\n';
const kStyle = '\n  body { margin: 0; }\n';
const kPage = `<!doctype html><style>${kStyle}</style><p>page</p><script>${kScript}</script>` +
              '<script async src="index.js"></script>';
// A script the size of the page's, as compressible as text of random words.
const kScriptFile = `var words = '${randomBytes(112000).toString('base64')}';\n`;

let root;
let server;
before(async () => {
  // root/secret.html lies beside the served directory root/page.
  root = await mkdtemp(join(tmpdir(), 'quennic-serve-'));
  const page = join(root, 'page');
  await mkdir(join(page, 'sub'), { recursive: true });
  await writeFile(join(root, 'secret.html'), 'secret');
  await writeFile(join(page, 'index.html'), kPage);
  await writeFile(join(page, 'index.js'), kScriptFile);
  await writeFile(join(page, 'index.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  await writeFile(join(page, 'icon.png'), randomBytes(2000));
  await writeFile(join(page, 'Makefile'), 'all:');
  await writeFile(join(page, '.hidden.html'), 'hidden');
  await writeFile(join(page, 'sub', 'inner.html'), 'inner');
  await symlink('../secret.html', join(page, 'outside.html'));
  await symlink(join(root, 'secret.html'), join(page, 'absolute.html'));
  await symlink('index.js', join(page, 'inside.js'));
  await symlink('/', join(page, 'root.html'));
  server = await startServer(page);
});
after(async () => {
  server?.stop();
  await rm(root, { recursive: true, force: true });
});

// Sends the path as it stands, without the client tidying it first, with
// the headers given; the body comes back as it was sent (`raw`) and as
// text, decoded from its content coding. Each request has a connection of
// its own, closed after the answer, so that none is left open between
// tests for the server to count.
function fetchRaw(method, path, headers = {}, url = server.url) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(url);
    const outgoing = request({ hostname, port, method, path, headers, agent: false }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => {
        const raw = Buffer.concat(chunks);
        const decode = { br: brotliDecompressSync, gzip: gunzipSync }[response.headers['content-encoding']];
        resolve({
          status: response.statusCode,
          type: response.headers['content-type'],
          headers: response.headers,
          raw,
          body: (decode && raw.length ? decode(raw) : raw).toString('latin1'),
        });
      });
    });
    outgoing.on('error', reject);
    outgoing.end();
  });
}

test('the page\'s files come with their types, "/" being index.html', async () => {
  const cases = [
    ['/', 'text/html; charset=utf-8', kPage],
    ['/index.html', 'text/html; charset=utf-8', kPage],
    ['/index.js?v=1', 'text/javascript; charset=utf-8', kScriptFile],
    ['/index.wasm', 'application/wasm', '\0asm'],
  ];
  for (const [path, type, body] of cases) {
    const response = await fetchRaw('GET', path);
    assert.deepEqual([response.status, response.type, response.body], [200, type, body], path);
  }
  const head = await fetchRaw('HEAD', '/index.js');
  assert.deepEqual([head.status, head.body], [200, '']);
});

test('nothing else is served: not other files, not other directories, not other methods', async () => {
  const missing = ['/Makefile', '/.hidden.html', '/sub/inner.html', '/sub/', '/../secret.html',
                   '/%2e%2e/secret.html', '/..%2fsecret.html', '/%2e%2e%5csecret.html', '/nothing.html',
                   '/%zz'];
  for (const path of missing) assert.equal((await fetchRaw('GET', path)).status, 404, path);
  for (const method of ['POST', 'PUT', 'DELETE']) assert.equal((await fetchRaw(method, '/')).status, 405, method);
});

function sha256(text) {
  return `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
}

test('every answer says not to sniff, send referrers or share a window; the page may run only its own code', async () => {
  for (const path of ['/', '/index.js', '/index.wasm', '/nothing.html']) {
    const { headers } = await fetchRaw('GET', path);
    assert.equal(headers['x-content-type-options'], 'nosniff', path);
    assert.equal(headers['referrer-policy'], 'no-referrer', path);
    assert.equal(headers['cross-origin-opener-policy'], 'same-origin', path);
  }
  const policy = Object.fromEntries((await fetchRaw('GET', '/')).headers['content-security-policy']
    .split(/;\s*/).map((directive) => { const [name, ...sources] = directive.split(' '); return [name, sources]; }));
  assert.deepEqual(policy['default-src'], ["'none'"]);
  assert.deepEqual(policy['script-src'], ["'self'", "'wasm-unsafe-eval'", sha256(kScript)]);
  assert.deepEqual(policy['style-src'], [sha256(kStyle)]);
  assert.deepEqual(policy['connect-src'], ["'self'"]);
  assert.deepEqual(policy['frame-ancestors'], ["'none'"]);
});

// Sends the bytes as they stand on a connection of its own, and resolves to
// the status of the answer, or null if the server closed it without one.
async function exchange(bytes) {
  const answer = (await converse(bytes)).match(/^HTTP\/1\.1 (\d{3}) /);
  return answer ? Number(answer[1]) : null;
}

// The same, resolving to all the server sent.
function converse(bytes) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(server.url);
    const socket = connect(Number(port), hostname);
    let received = '';
    socket.setEncoding('latin1');
    socket.on('data', (chunk) => { received += chunk; });
    socket.on('error', () => {});
    socket.on('close', () => resolve(received));
    socket.setTimeout(10000, () => {
      socket.destroy();
      reject(new Error('the server held the connection open'));
    });
    // The client does not close its side first: a server that closes with
    // a request still unread resets the connection, losing its answer.
    socket.write(bytes);
  });
}

test('malformed and hostile requests get the status each must, and the server goes on serving', async () => {
  const tail = 'Host: 127.0.0.1\r\nConnection: close\r\n\r\n';
  const get = (target) => `GET ${target} HTTP/1.1\r\n${tail}`;
  const cases = [
    ['traversal', get('/../secret.html'), 404],
    ['traversal, deeper', get('/../../../../etc/passwd'), 404],
    ['traversal, encoded dots', get('/%2e%2e/secret.html'), 404],
    ['traversal, encoded slash', get('/..%2fsecret.html'), 404],
    ['traversal, backslash', get('/..\\secret.html'), 404],
    ['traversal, encoded twice', get('/%252e%252e%252fsecret.html'), 404],
    ['encoded NUL', get('/index.html%00.js'), 404],
    ['raw NUL', get('/index.html\0'), 400],
    ['path of 2 kB', get(`/${'a'.repeat(2000)}.html`), 404],
    ['path of 20 kB', get(`/${'a'.repeat(20000)}.html`), 431],
    ['header of 20 kB', `GET / HTTP/1.1\r\nX-Long: ${'a'.repeat(20000)}\r\n${tail}`, 431],
    ['absolute form', get('http://127.0.0.1/index.js'), 200],
    ['absolute form, traversal', get('http://elsewhere.example/../secret.html'), 404],
    ['absolute form, other scheme', get('file:///etc/passwd'), 400],
    ['double slash', get('//index.html'), 404],
    ['double slash, host', get('//127.0.0.1/../secret.html'), 404],
    ['asterisk', get('*'), 400],
    ['HTTP/1.0 without Host', 'GET /index.js HTTP/1.0\r\n\r\n', 200],
    ['HTTP/1.1 without Host', 'GET /index.js HTTP/1.1\r\nConnection: close\r\n\r\n', 400],
    ['two Host headers', 'GET /index.js HTTP/1.1\r\nHost: a\r\nHost: b\r\nConnection: close\r\n\r\n', 400],
    ['one Host twice', 'GET /index.js HTTP/1.1\r\nHost: a\r\nHost: a\r\nConnection: close\r\n\r\n', 400],
    ['unknown version', 'GET / HTTP/9.9\r\n' + tail, 400],
    ['TLS hello', Buffer.from([0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00, 0x01, 0xfc, 0x03, 0x03]), 400],
    ['garbage bytes', Buffer.from([0x00, 0x01, 0xff, 0xfe, 0x0d, 0x0a, 0x0d, 0x0a]), 400],
    ['smuggling, two lengths', `POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n`, 400],
    ['CONNECT', `CONNECT 127.0.0.1:22 HTTP/1.1\r\n${tail}`, 405],
    ['OPTIONS', `OPTIONS * HTTP/1.1\r\n${tail}`, 405],
    ...['POST', 'PUT', 'PATCH', 'DELETE', 'TRACE'].map((method) => [method, `${method} / HTTP/1.1\r\n${tail}`, 405]),
    ['link leading outside', get('/outside.html'), 404],
    ['absolute link leading outside', get('/absolute.html'), 404],
    ['link to a directory', get('/root.html'), 404],
    ['link to a file beside it', get('/inside.js'), 200],
  ];
  for (const [name, bytes, status] of cases) assert.equal(await exchange(bytes), status, name);
  assert.equal((await fetchRaw('GET', '/')).status, 200, 'the server stopped serving');
});

test('what node answers on its own carries the headers of every other answer', async () => {
  const tail = 'Host: 127.0.0.1\r\nConnection: close\r\n\r\n';
  const cases = [
    ['an expectation it cannot meet', `GET / HTTP/1.1\r\nExpect: bogus\r\n${tail}`, 417],
    // node 20 refuses it; node 18 (Debian 12's) lets it through to the
    // server, which has no such file.
    ['a raw UTF-8 path', Buffer.from(`GET /\u00e9t\u00e9.html HTTP/1.1\r\n${tail}`, 'utf8'), [400, 404]],
    ['a path of 20 kB', `GET /${'a'.repeat(20000)}.html HTTP/1.1\r\n${tail}`, 431],
    ['bytes that are not HTTP', Buffer.from([0x16, 0x03, 0x01, 0x02, 0x00, 0x0d, 0x0a, 0x0d, 0x0a]), 400],
    ['CONNECT', `CONNECT 127.0.0.1:22 HTTP/1.1\r\n${tail}`, 405],
    // A GET has no body to wait for: the answer comes with no "100 Continue".
    ['Expect: 100-continue', `GET /index.js HTTP/1.1\r\nExpect: 100-continue\r\n${tail}`, 200],
  ];
  for (const [name, bytes, status] of cases) {
    const answer = await converse(bytes);
    const [head] = answer.split('\r\n\r\n', 1);
    assert.match(head, new RegExp(`^HTTP/1\\.1 (${[status].flat().join('|')}) `), name);
    for (const header of ['X-Content-Type-Options: nosniff', 'Referrer-Policy: no-referrer',
                          'Cross-Origin-Opener-Policy: same-origin']) {
      assert.ok(head.toLowerCase().includes(`\r\n${header.toLowerCase()}`), `${name}: no ${header} in\n${head}`);
    }
  }
});

test('a client gets the compressed form it takes best, and every answer says it depends on that', async () => {
  const cases = [
    [undefined, undefined],
    ['gzip, deflate, br', 'br'],
    ['gzip', 'gzip'],
    ['br;q=0, gzip', 'gzip'],
    ['br;q=0.2, gzip;q=0.9', 'gzip'],
    ['gzip;q=0.5', 'gzip'],
    ['identity', undefined],
    ['deflate', undefined],
    ['*', 'br'],
    ['*;q=0, identity', undefined],
    ['GZIP, BR', 'br'],
  ];
  for (const [accept, coding] of cases) {
    const response = await fetchRaw('GET', '/index.js', accept === undefined ? {} : { 'Accept-Encoding': accept });
    const where = `Accept-Encoding: ${accept}`;
    assert.equal(response.status, 200, where);
    assert.equal(response.headers['content-encoding'], coding, where);
    assert.equal(response.headers.vary, 'Accept-Encoding', where);
    assert.equal(Number(response.headers['content-length']), response.raw.length, where);
    assert.equal(response.body, kScriptFile, where);
    if (coding) assert.ok(response.raw.length < 0.8 * kScriptFile.length, `${where}: ${response.raw.length} bytes`);
    const head = await fetchRaw('HEAD', '/index.js', accept === undefined ? {} : { 'Accept-Encoding': accept });
    assert.equal(head.headers['content-length'], response.headers['content-length'], `HEAD, ${where}`);
  }
  // An image, compressed already, is sent as it is.
  const icon = await fetchRaw('GET', '/icon.png', { 'Accept-Encoding': 'gzip, br' });
  assert.deepEqual([icon.status, icon.headers['content-encoding'], icon.headers.vary], [200, undefined, undefined]);
});

test('a client that has the file gets 304 for its tag, and the whole file once it changes', async () => {
  const file = join(root, 'page', 'changing.js');
  await writeFile(file, 'var build = "A";\n'.repeat(100));
  const first = await fetchRaw('GET', '/changing.js');
  const tag = first.headers.etag;
  assert.match(tag, /^"[A-Za-z0-9_-]+"$/);
  const brotli = (await fetchRaw('GET', '/changing.js', { 'Accept-Encoding': 'br' })).headers.etag;
  assert.notEqual(brotli, tag, 'two forms of the file share a tag');

  // If-None-Match, Accept-Encoding, and the status and tag of the answer.
  const cases = [
    [tag, undefined, 304, tag],
    [`W/${tag}`, undefined, 304, tag],
    [`"other", ${tag}`, undefined, 304, tag],
    ['*', undefined, 304, tag],
    ['"other"', undefined, 200, tag],
    [tag, 'br', 200, brotli],
    [brotli, 'br', 304, brotli],
  ];
  for (const [ifNoneMatch, accept, status, answerTag] of cases) {
    const headers = { 'If-None-Match': ifNoneMatch, ...(accept ? { 'Accept-Encoding': accept } : {}) };
    const response = await fetchRaw('GET', '/changing.js', headers);
    const where = JSON.stringify(headers);
    assert.deepEqual([response.status, response.headers.etag], [status, answerTag], where);
    if (status === 304) {
      assert.equal(response.raw.length, 0, where);
      assert.equal(response.headers.vary, 'Accept-Encoding', where);
      assert.equal(response.headers['x-content-type-options'], 'nosniff', where);
    }
  }

  await writeFile(file, 'var build = "B";\n'.repeat(100));
  let changed;
  await pollUntil(1000, async () => (changed = await fetchRaw('GET', '/changing.js', { 'If-None-Match': tag })).status === 200,
                  () => 'the changed file was not sent within a second', 20);
  assert.equal(changed.body, 'var build = "B";\n'.repeat(100));
  assert.notEqual(changed.headers.etag, tag);
});

test('a file already held is served with no call of the file system, and each change is served within a second',
     async () => {
  const page = join(root, 'held');
  const script = join(page, 'index.js');
  const makePage = async (body) => {
    await mkdir(page);
    await writeFile(join(page, 'index.html'), kPage);
    await writeFile(script, body);
  };
  await makePage('A');
  // The log lies outside the directory served, whose changes it would be.
  const log = join(root, 'fs-calls.log');
  await writeFile(log, '');
  const held = await startServer(page, {
    nodeArguments: ['--require', fileURLToPath(new URL('fs_calls.cjs', import.meta.url))],
    env: { QUENNIC_FS_CALLS: log },
  });
  const get = (path, headers) => fetchRaw('GET', path, headers, held.url);
  try {
    for (const path of ['/', '/index.js']) assert.equal((await get(path)).status, 200);
    await writeFile(log, '');
    for (let i = 0; i < 10; ++i) {
      assert.equal((await get('/index.js')).body, 'A');
      assert.equal((await get('/', { 'Accept-Encoding': 'br' })).status, 200);
      assert.equal((await get('/index.js', { 'If-None-Match': '*' })).status, 304);
    }
    assert.equal(readFileSync(log, 'utf8'), '', 'requests for files held reached the file system');

    // How a build or a deployment changes the script, and what it must be
    // then (null: not found).
    const changes = [
      ['written over', () => writeFile(script, 'B'), 'B'],
      ['renamed over', async () => {
        await writeFile(join(page, '.next.js'), 'C');
        await rename(join(page, '.next.js'), script);
      }, 'C'],
      ['deleted', () => rm(script), null],
      ['written anew', () => writeFile(script, 'D'), 'D'],
      ['in a directory deleted and made again', async () => {
        await rm(page, { recursive: true });
        await makePage('E');
      }, 'E'],
      ['written over in that directory', () => writeFile(script, 'F'), 'F'],
    ];
    for (const [how, change, body] of changes) {
      await get('/index.js');
      await change();
      await pollUntil(1000, async () => {
        const response = await get('/index.js');
        return body === null ? response.status === 404 : response.body === body;
      }, () => `the script ${how} was not served so within a second`, 20);
    }
    assert.match(readFileSync(log, 'utf8'), /index\.js/, 'the file system calls were not seen at all');
  } finally {
    held.stop();
  }
});

function residentMiB(pid) {
  return Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m)[1]) / 1024;
}

test('clients pipelining thousands of requests and reading none hold little of the server\'s memory', async () => {
  const { hostname, port } = new URL(server.url);
  await fetchRaw('GET', '/index.js');
  const before = residentMiB(server.pid);
  const clients = Array.from({ length: 8 }, () => {
    const socket = connect(Number(port), hostname);
    socket.on('error', () => {});
    socket.pause();
    socket.write(`GET /index.js HTTP/1.1\r\nHost: ${hostname}\r\n\r\n`.repeat(1000));
    return socket;
  });
  let peak = before;
  const watch = setInterval(() => { peak = Math.max(peak, residentMiB(server.pid)); }, 50);
  try {
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const response = await within(5000, fetchRaw('GET', '/index.js'), 'a normal request was not answered');
    assert.equal(response.body, kScriptFile);
    await new Promise((resolve) => setTimeout(resolve, 500));
  } finally {
    clearInterval(watch);
    for (const socket of clients) socket.destroy();
  }
  assert.ok(peak - before < 64, `the server grew by ${(peak - before).toFixed(0)} MiB`);
  let grown;
  await pollUntil(30000, () => (grown = residentMiB(server.pid) - before) < 24,
                  () => `the server's memory did not come back (${grown.toFixed(0)} MiB more)`);
});

test('a large file is answered at once as it is, and compressed away from the requests for later answers',
     async () => {
  // 4 MB of text as compressible as random words: brotli's best takes seconds.
  const large = `var words = '${randomBytes(3 << 20).toString('base64')}';\n`;
  await writeFile(join(root, 'page', 'large.js'), large);
  try {
    const first = await within(2000, fetchRaw('GET', '/large.js', { 'Accept-Encoding': 'br' }),
                               'the first answer waited for brotli');
    assert.deepEqual([first.status, first.headers['content-encoding'], first.body.length],
                     [200, undefined, large.length]);
    await within(60000, (async () => {
      for (;;) {
        const later = await fetchRaw('GET', '/large.js', { 'Accept-Encoding': 'br' });
        if (later.headers['content-encoding'] === 'br') {
          assert.equal(later.body, large);
          return;
        }
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
    })(), 'the file was never sent compressed');
  } finally {
    await rm(join(root, 'page', 'large.js'));
  }
});

// Serves `count` 400 kB files, each once, deleting each after it was served,
// as a build replaces the last one's script and wasm.
async function serveAndDelete(first, count) {
  for (let i = first; i < first + count; ++i) {
    const file = join(root, 'page', `build-${i}.png`);
    await writeFile(file, randomBytes(400 * 1024));
    assert.equal((await fetchRaw('GET', `/build-${i}.png`)).status, 200);
    await rm(file);
  }
}

// How much memory the server gives back to the system, and when, is up to
// its garbage collector and allocator; what must not happen is its memory
// growing with every file that was deleted. So a second hundred deleted
// files, 40 MB, must fit into what the first hundred left behind.
test('files deleted after they were served leave the server\'s memory', async () => {
  await serveAndDelete(0, 100);
  assert.equal((await fetchRaw('GET', '/build-0.png')).status, 404);
  const before = residentMiB(server.pid);
  await serveAndDelete(100, 100);
  let grown;
  await pollUntil(30000, () => (grown = residentMiB(server.pid) - before) < 20,
                  () => `the server kept the deleted files (${grown.toFixed(0)} MiB more for 40 MB deleted)`);
});

test('--help gives the usage and the directory served by default', () => {
  const serve = fileURLToPath(new URL('../../web/serve.mjs', import.meta.url));
  const result = spawnSync(process.execPath, [serve, '--help'], { encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  assert.match(result.stdout, /^usage: node web\/serve\.mjs \[--lan\] \[--port N\] \[DIRECTORY\]/);
  assert.match(result.stdout, /DIRECTORY defaults to \S*\/build-web\/web\//);
});

// A client that connects and then sends nothing, half a request, or its
// headers a byte at a time; its socket and its close, seen from the client.
function slowClient(kind) {
  return new Promise((resolve) => {
    const { hostname, port } = new URL(server.url);
    const socket = connect(Number(port), hostname);
    const client = { open: true };
    let dribble;
    client.closed = new Promise((closed) => socket.on('close', () => {
      client.open = false;
      clearInterval(dribble);
      closed();
    }));
    socket.on('error', () => {});
    // Reads what comes, so that it sees the server close the connection
    // however it does (a socket that reads nothing never hears of a FIN).
    socket.resume();
    socket.on('connect', () => {
      if (kind === 1) socket.write('GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n');
      if (kind === 2) dribble = setInterval(() => socket.write('X'), 500);
      resolve(client);
    });
  });
}

// Resolves once check() holds (or resolves to true), looking every `every`
// ms; after ms, rejects with what() says. Either way it stops looking.
async function pollUntil(ms, check, what, every = 200) {
  const deadline = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(what());
    await new Promise((resolve) => setTimeout(resolve, every));
  }
}

function within(ms, promise, what) {
  let timer;
  const limit = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(what)), ms); });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

test('hundreds of slow clients: a normal request is served among them, and each is closed within the timeout',
     async () => {
  const clients = await Promise.all(Array.from({ length: 200 }, (_, i) => slowClient(i % 3)));
  const response = await fetchRaw('GET', '/index.js');
  assert.equal(response.status, 200);
  assert.equal(clients.filter((client) => !client.open).length, 0, 'slow clients were closed before the request');
  // Five seconds for a request, and half a second until the server looks.
  await within(15000, Promise.all(clients.map((client) => client.closed)), 'slow clients were left open');
});

test('connections past the cap are closed at once, while those under it stay', async () => {
  const cap = 256;
  const extra = 20;
  const clients = await Promise.all(Array.from({ length: cap + extra }, () => slowClient(0)));
  const closed = () => clients.filter((client) => !client.open).length;
  await pollUntil(15000, () => closed() >= extra, () => 'no connection past the cap was closed', 10);
  // Had these closed on the idle timeout, the rest would have gone with them.
  assert.equal(closed(), extra, 'connections under the cap were closed');
  await within(15000, Promise.all(clients.map((client) => client.closed)), 'held connections were left open');
});
