// serve.test.mjs - the page's server: what it sends, with which type, and
// that nothing outside its one directory can be had from it.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { startServer } from './server.mjs';

let root;
let server;
before(async () => {
  // root/secret.html lies beside the served directory root/page.
  root = await mkdtemp(join(tmpdir(), 'quennic-serve-'));
  const page = join(root, 'page');
  await mkdir(join(page, 'sub'), { recursive: true });
  await writeFile(join(root, 'secret.html'), 'secret');
  await writeFile(join(page, 'index.html'), '<p>page</p>');
  await writeFile(join(page, 'index.js'), 'var a;');
  await writeFile(join(page, 'index.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  await writeFile(join(page, 'Makefile'), 'all:');
  await writeFile(join(page, '.hidden.html'), 'hidden');
  await writeFile(join(page, 'sub', 'inner.html'), 'inner');
  server = await startServer(page);
});
after(async () => {
  server?.stop();
  await rm(root, { recursive: true, force: true });
});

// Sends the path as it stands, without the client tidying it first.
function fetchRaw(method, path) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(server.url);
    const outgoing = request({ hostname, port, method, path }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({
        status: response.statusCode,
        type: response.headers['content-type'],
        body: Buffer.concat(chunks).toString('latin1'),
      }));
    });
    outgoing.on('error', reject);
    outgoing.end();
  });
}

test('the page\'s files come with their types, "/" being index.html', async () => {
  const cases = [
    ['/', 'text/html; charset=utf-8', '<p>page</p>'],
    ['/index.html', 'text/html; charset=utf-8', '<p>page</p>'],
    ['/index.js?v=1', 'text/javascript; charset=utf-8', 'var a;'],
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
