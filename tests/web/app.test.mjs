// app.test.mjs - the page as an installable app: its manifest and icons,
// Chromium's installability check, opening and running with no network once
// it has been opened, a new build replacing the old one whole, and never a
// page of one build with the script of another, however a deployment and a
// reload meet.
import assert from 'node:assert/strict';
import { copyFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync,
         writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { stagePage } from '../../web/stage_page.mjs';
import { launchEngine } from './engines.mjs';
import { decodePng } from './png.mjs';
import { WebPage, kEngine, kPageLimit, startServer, unlessEngineHas, usePage, waitUntil } from './session.mjs';

const served = usePage();
const kWebSource = fileURLToPath(new URL('../../web/', import.meta.url));
const kAppFiles = ['manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-512.png']
  .map((file) => join(kWebSource, file));

// Stages a build of its own from the linked program into `page`: its page
// says <meta name="build" content=NAME>, and its script sets quennicBuild
// to NAME before anything else.
function stageBuild(page, name) {
  const linked = mkdtempSync(join(tmpdir(), 'quennic-linked-'));
  try {
    cpSync(process.env.QUENNIC_WEB_LINK, linked, { recursive: true });
    const html = join(linked, 'index.html');
    writeFileSync(html, readFileSync(html, 'utf8').replace(
      '<title>Quennic</title>', `<title>Quennic</title><meta name="build" content="${name}">`));
    const script = join(linked, 'index.js');
    writeFileSync(script, `var quennicBuild = '${name}';\n${readFileSync(script, 'utf8')}`);
    return stagePage({ linked, page, template: join(kWebSource, 'sw.js.in'), appFiles: kAppFiles });
  } finally {
    rmSync(linked, { recursive: true, force: true });
  }
}

// Deploys a staged build over what `served` has, as a careful deployment
// does: each file written beside its place and renamed into it, the files
// named by content first and the page and its worker last, the old build's
// files left for pages still using them.
function deploy(build, served) {
  const rank = (name) => (/^index\.[0-9a-f]+\./.test(name) ? 0 : name === 'index.html' ? 2 : name === 'sw.js' ? 3 : 1);
  const names = readdirSync(build).sort((a, b) => rank(a) - rank(b));
  for (const name of names) {
    copyFileSync(join(build, name), join(served, `.${name}`));
    renameSync(join(served, `.${name}`), join(served, name));
  }
}

// Waits until the service worker controls the page and has its cache.
async function waitForWorker(page) {
  await waitUntil(() => page.driver.evaluate(async () => {
    if (!navigator.serviceWorker?.controller) return false;
    return (await caches.keys()).length > 0;
  }), 'the service worker to control the page');
}

function cacheNames(page) {
  return page.driver.evaluate(() => caches.keys());
}

// Runs `body(page, directory)` on a copy of the built page that it may
// change, served on its own at `url`, once the service worker controls the
// page; `stopServer` in the body stops the copy's server.
async function withServedCopy(body) {
  const directory = mkdtempSync(join(tmpdir(), 'quennic-page-'));
  let server = null;
  try {
    cpSync(process.env.QUENNIC_WEB_DIR, directory, { recursive: true });
    server = await startServer(directory);
    await served.withPage({ url: server.url }, async (page) => {
      await waitForWorker(page);
      await body(page, { directory, url: server.url, stopServer: () => server.stop() });
    });
  } finally {
    server?.stop();
    rmSync(directory, { recursive: true, force: true });
  }
}

test('the page links a manifest for a full-screen app named "Quennic", served with its type', async () => {
  const response = await fetch(new URL('manifest.webmanifest', served.url));
  assert.equal(response.headers.get('content-type'), 'application/manifest+json');
  const manifest = await response.json();
  assert.equal(manifest.name, 'Quennic');
  assert.equal(manifest.short_name, 'Quennic');
  assert.equal(manifest.display, 'fullscreen');
  assert.deepEqual(manifest.display_override, ['fullscreen', 'standalone']);
  // Relative, so that the app is the directory it is served from.
  assert.equal(manifest.start_url, './');
  assert.equal(manifest.scope, './');

  const links = await served.withPage({}, (page) => page.driver.evaluate(
    () => [...document.querySelectorAll('link[rel=manifest]')].map((link) => link.getAttribute('href'))));
  assert.deepEqual(links, ['manifest.webmanifest']);
});

test('each icon is a PNG of the size it claims, drawn from the box; the maskable one keeps to the safe circle',
     async () => {
  const manifest = await (await fetch(new URL('manifest.webmanifest', served.url))).json();
  assert.deepEqual(manifest.icons.map(({ sizes, purpose }) => `${sizes} ${purpose}`),
                   ['192x192 any', '512x512 any', '512x512 maskable']);
  for (const icon of manifest.icons) {
    const response = await fetch(new URL(icon.src, served.url));
    assert.equal(response.headers.get('content-type'), 'image/png', icon.src);
    const { width, height, rgb } = decodePng(Buffer.from(await response.arrayBuffer()));
    assert.equal(`${width}x${height}`, icon.sizes, icon.src);
    let lit = 0, outside = 0;
    const colours = new Set();
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const i = 3 * (y * width + x);
        if (rgb[i] + rgb[i + 1] + rgb[i + 2] === 0) continue;
        ++lit;
        colours.add(rgb[i] > 128 ? 'red' : rgb[i + 1] > 128 ? 'green' : rgb[i + 2] > 128 ? 'blue' : 'dark');
        const dx = x + 0.5 - width / 2, dy = y + 0.5 - height / 2;
        if (Math.hypot(dx, dy) > 0.4 * width) ++outside;
      }
    }
    // The box's outside, red and green walls, fills a good part of it.
    assert.ok(colours.has('red') && colours.has('green'), `${icon.src}: ${[...colours]}`);
    assert.ok(lit > 0.2 * width * height, `${icon.src}: only ${lit} lit pixels`);
    if (icon.purpose === 'maskable') assert.equal(outside, 0, `${icon.src}: ${outside} pixels past the safe circle`);
  }
});

test('Chromium finds the page installable', { skip: unlessEngineHas('cdp') }, async () => {
  // Installing needs a profile of its own: an incognito one never installs.
  const profile = mkdtempSync(join(tmpdir(), 'quennic-profile-'));
  const engine = await launchEngine(kEngine, { userDataDir: profile });
  try {
    const page = await WebPage.open(engine, served.url);
    await waitForWorker(page);
    const cdp = await page.driver.cdp();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const { errors } = await cdp.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
  } finally {
    await engine.close();
    rmSync(profile, { recursive: true, force: true });
  }
});

test('once opened, the page opens and runs with no network: reloaded, opened again, with a query, in a new tab',
     async () => {
  await withServedCopy(async (page, { url, stopServer }) => {
    stopServer();
    const visits = [
      ['reloaded', () => page.driver.reload()],
      ['opened again', () => page.driver.goto(url)],
      ['opened with a query', () => page.driver.goto(`${url}?source=home-screen`)],
      ['opened as index.html', () => page.driver.goto(`${url}index.html`)],
    ];
    for (const [how, visit] of visits) {
      await visit();
      await page.waitForStart();
      const started = await page.driver.evaluate(() => Boolean(window.Module?.calledRun));
      assert.ok(started, `${how}: the program did not start`);
      await page.watchFor('start');
    }
    await page.choose('Reverse Culling');
    await page.watchFor('reversed');
    // A tab of the same profile, where the driver can open one.
    const tabs = page.driver.playwright?.context();
    if (tabs) {
      const tab = await tabs.newPage();
      try {
        await tab.goto(url);
        await tab.waitForFunction(() => window.Module?.calledRun, null, { timeout: kPageLimit });
      } finally {
        await tab.close();
      }
    }
  });
});

test('the page downloads its script and wasm together, each once, and its worker keeps each file once',
     async () => {
  await withServedCopy(async (page) => {
    // What came over the network: a second use of a file that came from
    // the browser's cache (WebKit's fetch() does not take the preload)
    // transfers nothing.
    const loads = await page.driver.evaluate(() => performance.getEntriesByType('resource')
      .filter((entry) => entry.transferSize !== 0)
      .map((entry) => ({ name: new URL(entry.name).pathname.slice(1), start: entry.startTime, end: entry.responseEnd })));
    const script = loads.filter(({ name }) => /^index\.[0-9a-f]+\.js$/.test(name));
    const wasm = loads.filter(({ name }) => /^index\.[0-9a-f]+\.wasm$/.test(name));
    assert.deepEqual([script.length, wasm.length], [1, 1], JSON.stringify(loads));
    assert.ok(wasm[0].start < script[0].end, `the wasm was asked for once the script had come: ${JSON.stringify(loads)}`);

    const kept = await page.driver.evaluate(async () => {
      const [name] = await caches.keys();
      return (await (await caches.open(name)).keys()).map((request) => new URL(request.url).pathname.split('/').pop());
    });
    const files = readdirSync(process.env.QUENNIC_WEB_DIR).filter((name) => name !== 'sw.js');
    assert.deepEqual(kept.sort(), files.sort());
  });
});

// Serves every file under `root`, folders too, as a plain static server
// does; resolves to its URL and a function that stops it.
async function serveFolders(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const server = createServer((request, response) => {
    let path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    if (path.endsWith('/')) path += 'index.html';
    try {
      const body = readFileSync(join(root, normalize(path)));
      response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream',
                                'Cache-Control': 'no-cache' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`,
           stop: () => { server.closeAllConnections(); server.close(); } };
}

test('two copies in two folders of one site each open with no network, once both were opened', async () => {
  const root = mkdtempSync(join(tmpdir(), 'quennic-folders-'));
  let server = null;
  try {
    for (const folder of ['one', 'two']) cpSync(process.env.QUENNIC_WEB_DIR, join(root, folder), { recursive: true });
    server = await serveFolders(root);
    await served.withPage({ url: `${server.url}one/` }, async (page) => {
      await waitForWorker(page);
      await page.driver.goto(`${server.url}two/`);
      await page.waitForStart();
      await waitForWorker(page);
      await waitUntil(async () => (await cacheNames(page)).length === 2, 'a cache for each folder');
      server.stop();
      for (const folder of ['one', 'two']) {
        await page.driver.goto(`${server.url}${folder}/`);
        await page.waitForStart();
        await page.watchFor('start');
      }
    });
  } finally {
    server?.stop();
    rmSync(root, { recursive: true, force: true });
  }
});

test('a new build replaces the old one whole on the next visit, and its old cache is deleted', async () => {
  await withServedCopy(async (page, { directory }) => {
    const [oldCache] = await cacheNames(page);

    stageBuild(directory, '2');
    await page.driver.reload();
    await waitUntil(async () => {
      const names = await cacheNames(page);
      return names.length === 1 && names[0] !== oldCache;
    }, 'the new build to replace the old cache');
    await page.driver.reload();
    await page.waitForStart();
    const build = await page.driver.evaluate(() => document.querySelector('meta[name=build]')?.content ?? null);
    assert.equal(build, '2');
    await page.watchFor('start');
  });
});

test('builds deployed over each other while the page reloads: every load has one build\'s page and script',
     async () => {
  const kTrials = 100;
  const root = mkdtempSync(join(tmpdir(), 'quennic-deploy-'));
  let server = null;
  try {
    const builds = { A: join(root, 'A'), B: join(root, 'B') };
    for (const [name, page] of Object.entries(builds)) stageBuild(page, name);
    const servedDirectory = join(root, 'served');
    mkdirSync(servedDirectory);
    deploy(builds.A, servedDirectory);
    server = await startServer(servedDirectory);
    await served.withPage({ url: server.url }, async (page) => {
      await waitForWorker(page);
      let deployed = 'A';
      const loads = { A: 0, B: 0 };
      for (let trial = 0; trial < kTrials; ++trial) {
        // In about one trial of three the other build goes out, at a moment
        // of the reload's own; the reloads between let its worker take over.
        const delay = Math.round(Math.random() * 200);
        const deploying = Math.random() < 1 / 3;
        // The worker looks for a new build, as the browser has it do on its
        // own schedule; here before every reload, its install racing it.
        await page.driver.evaluate(async () => {
          try {
            await (await navigator.serviceWorker.getRegistration())?.update();
          } catch {
            // a worker of the other build that could not install: next time
          }
        });
        const reload = page.driver.reload();
        await new Promise((resolve) => setTimeout(resolve, delay));
        if (deploying) {
          deployed = deployed === 'A' ? 'B' : 'A';
          deploy(builds[deployed], servedDirectory);
        }
        await reload;
        await page.waitForStart();
        const load = await page.driver.evaluate(() => ({
          page: document.querySelector('meta[name=build]')?.content ?? null,
          script: window.quennicBuild ?? null,
          started: Boolean(window.Module?.calledRun),
        }));
        const where = `trial ${trial}, build ${deployed}${deploying ? ` deployed ${delay} ms into the reload` : ''}`;
        assert.equal(load.script, load.page, `${where}: the page of build ${load.page} ran the script of ${load.script}`);
        assert.ok(load.started, `${where}: the program did not start`);
        ++loads[load.page];
      }
      assert.ok(loads.A > 0 && loads.B > 0, `only one build was ever loaded: ${JSON.stringify(loads)}`);
    });
  } finally {
    server?.stop();
    rmSync(root, { recursive: true, force: true });
  }
});
