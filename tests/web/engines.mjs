// engines.mjs - the three browser engines the page is tested in, each behind
// the same small set of steps: open a page at a size, run a function in it,
// take a screenshot, press and release the pointer or a finger at a point,
// hold it and drag it, press a key, resize, close. Chromium is driven by playwright-core, Firefox
// (Debian's firefox-esr) by puppeteer-core over WebDriver BiDi, and WebKit
// (Debian's webkit2gtk-driver and its MiniBrowser) by plain WebDriver over
// HTTP. Firefox and WebKit draw WebGL only with a display, so they get an
// Xvfb of their own.
import { execFileSync, spawn } from 'node:child_process';
import { accessSync, constants, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { delimiter, join } from 'node:path';
import { createRequire } from 'node:module';

export const kEngines = ['chromium', 'firefox', 'webkit'];

// What each engine's driver can do beyond the common steps: set the page
// area exactly ('exact-size'), with a device scale ('scale'); zoom the page
// as the browser's zoom does, by its CSS pixels per device pixel, also while
// it runs ('zoom'); drive a touch screen ('touch'), with two fingers
// ('pinch'), and the page's clock ('clock'); hold a key down, repeating
// ('held-keys'); press the context-menu key ('context-menu-key', which neither
// WebDriver nor puppeteer has a code for); start with WebGL turned off
// ('no-webgl') or with forced colours ('forced-colors'); read the page's
// accessibility tree ('accessibility-tree'); speak the DevTools protocol
// ('cdp'); hear what the page writes to its console from the start
// ('console'); take screenshots of a page wider than 16,000 pixels that
// follow what it draws ('wide'); report a CSS zoom on the page's elements
// (currentCSSZoom, 'css-zoom').
export const kFeatures = {
  chromium: new Set(['exact-size', 'scale', 'zoom', 'touch', 'pinch', 'clock', 'context-menu-key', 'no-webgl',
                     'forced-colors', 'accessibility-tree', 'cdp', 'console', 'wide', 'css-zoom', 'held-keys']),
  firefox: new Set(['exact-size', 'zoom', 'touch', 'forced-colors', 'console', 'wide', 'css-zoom', 'held-keys']),
  // WebKit's window has a smallest size, and its page area is what is left
  // inside it, so sizes are asked for and then read back. Past about 16,300
  // pixels wide its screenshots keep the first frame drawn, while the page
  // goes on drawing. WebKitGTK has no forced colours, and its CSS zoom is
  // the older kind, which no element reports.
  webkit: new Set(),
};

// WebKitGTK keeps its MiniBrowser in the library folder of the machine's
// architecture.
const kMultiarch = {
  x64: 'x86_64-linux-gnu',
  arm64: 'aarch64-linux-gnu',
  arm: 'arm-linux-gnueabihf',
  ia32: 'i386-linux-gnu',
}[process.arch];
const kMiniBrowser = `/usr/lib/${kMultiarch}/webkit2gtk-4.1/MiniBrowser`;

// Chromium on a machine with no network and no GPU. Its sandbox will not
// start as root, so only root goes without it.
const kChromiumFlags = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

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

// Whether node can import this module from tests/web/node_modules.
export function installed(module) {
  try {
    createRequire(import.meta.url).resolve(module);
    return true;
  } catch {
    return false;
  }
}

// How to install the drivers and the other modules the tests import.
export const kInstallModules = 'run npm ci --prefix tests/web';

// What an engine needs here, as { ok, executable } or { ok: false, missing }
// naming what to install.
export function findEngine(name) {
  const npm = kInstallModules;
  if (name === 'chromium') {
    if (!installed('playwright-core')) return { ok: false, missing: `playwright-core is not installed; ${npm}` };
    const executable = process.env.QUENNIC_CHROMIUM || onPath('chromium') || onPath('chromium-browser');
    if (!executable) return { ok: false, missing: 'Chromium not found on PATH; install the chromium package' };
    return { ok: true, executable };
  }
  if (!onPath('Xvfb')) return { ok: false, missing: `${name} needs an X server; install the xvfb package` };
  if (name === 'firefox') {
    if (!installed('puppeteer-core')) return { ok: false, missing: `puppeteer-core is not installed; ${npm}` };
    const executable = process.env.QUENNIC_FIREFOX || onPath('firefox-esr') || onPath('firefox');
    if (!executable) return { ok: false, missing: 'Firefox not found on PATH; install the firefox-esr package' };
    return { ok: true, executable };
  }
  if (name === 'webkit') {
    const executable = onPath('WebKitWebDriver');
    if (!executable || !existsSync(kMiniBrowser))
      return { ok: false, missing: 'WebKitWebDriver or MiniBrowser not found; install the webkit2gtk-driver package' };
    if (!onPath('xdotool')) return { ok: false, missing: 'WebKit needs xdotool to focus its window; install xdotool' };
    return { ok: true, executable };
  }
  throw new Error(`no such engine: ${name}`);
}

// Starts the named engine; `options.forcedColors` gives its pages forced
// colours, as a high-contrast theme does. For Chromium,
// `options.chromiumFlags` adds flags to its command line,
// `options.userDataDir` gives it a persistent profile and
// `options.headless: false` a window.
export async function launchEngine(name, options = {}) {
  const found = findEngine(name);
  if (!found.ok) throw new Error(found.missing);
  if (name === 'chromium') return ChromiumEngine.launch(found.executable, options);
  const display = await startXvfb();
  try {
    if (name === 'firefox') return await FirefoxEngine.launch(found.executable, display, options);
    return await WebKitEngine.launch(found.executable, display);
  } catch (error) {
    display.stop();
    throw error;
  }
}

// A private X server, as { name, stop }.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                         { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let output = '';
    server.stdio[3].on('data', (chunk) => {
      output += chunk;
      if (output.includes('\n')) resolve({ name: `:${output.trim()}`, stop: () => server.kill() });
    });
    server.on('exit', (code) => reject(new Error(`Xvfb ended with status ${code}`)));
    server.on('error', reject);
  });
}

// The keys a test presses, by name: 'ArrowUp', 'Enter', 'Space',
// 'Shift+Tab' and so on.
function splitKey(key) {
  const parts = key.split('+');
  return { modifiers: parts.slice(0, -1), key: parts[parts.length - 1] };
}

// A key's name as playwright and puppeteer take it.
function browserKey(name) {
  return name === 'Space' ? ' ' : name;
}

// Chromium as playwright-core's Browser, for the benchmarks that drive it
// directly.
export async function launchChromium(flags = [], { headless = true } = {}) {
  const found = findEngine('chromium');
  if (!found.ok) throw new Error(found.missing);
  const { chromium } = await import('playwright-core');
  return chromium.launch({ executablePath: found.executable, args: chromiumArgs(flags), headless });
}

// Chromium's command line for the tests and benchmarks, with `flags` added.
export function chromiumArgs(flags) {
  const args = [...kChromiumFlags, ...flags];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}

class ChromiumEngine {
  static async launch(executable, { chromiumFlags = [], userDataDir = null, headless = true,
                                    forcedColors = false } = {}) {
    const { chromium } = await import('playwright-core');
    const options = { executablePath: executable, args: chromiumArgs(chromiumFlags), headless };
    if (userDataDir) return new ChromiumEngine(null, await chromium.launchPersistentContext(userDataDir, options));
    return new ChromiumEngine(await chromium.launch(options), null, forcedColors);
  }

  constructor(browser, persistent, forcedColors = false) {
    this.browser = browser;
    this.persistent = persistent;
    this.forcedColors = forcedColors;
  }

  async newPage({ viewport = { width: 240, height: 320 }, scale = 1, touch = false } = {}) {
    let context = this.persistent;
    let page;
    if (context) {
      page = context.pages()[0] ?? await context.newPage();
      await page.setViewportSize(viewport);
    } else {
      // A touch screen is a phone's, which zooms with a pinch.
      context = await this.browser.newContext({ viewport, deviceScaleFactor: scale, hasTouch: touch, isMobile: touch,
                                                forcedColors: this.forcedColors ? 'active' : 'none' });
      page = await context.newPage();
    }
    return new ChromiumPage(page, context === this.persistent ? null : context);
  }

  close() {
    return (this.browser ?? this.persistent).close();
  }
}

class ChromiumPage {
  constructor(page, context) {
    this.playwright = page;
    this.context = context;
    this.errors = [];
    this.console = [];
    page.on('pageerror', (error) => this.errors.push(error.message));
    page.on('console', (message) => {
      this.console.push(`${message.type()}: ${message.text()}`);
      // What the server's Content-Security-Policy refused.
      if (message.type() === 'error' && /Content Security Policy/.test(message.text()))
        this.errors.push(message.text());
    });
  }

  async pageErrors() { return this.errors; }
  // What the page has written to its console, each as "type: text".
  async consoleMessages() { return this.console; }
  goto(url) { return this.playwright.goto(url); }
  reload() { return this.playwright.reload(); }
  evaluate(fn, arg) { return this.playwright.evaluate(fn, arg); }
  // `css` takes it at one pixel per CSS pixel, whatever the device scale.
  screenshot({ css = false } = {}) { return this.playwright.screenshot(css ? { scale: 'css' } : {}); }
  // With `scale`, the page's CSS pixels per device pixel change too, as
  // they do when the browser zooms.
  async resize(width, height, { scale = null } = {}) {
    if (scale === null) return this.playwright.setViewportSize({ width, height });
    const session = await this.cdp();
    await session.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: false });
  }

  // With `tap`, moves the finger that is down.
  async move(x, y, { tap = false } = {}) {
    if (!tap) return this.playwright.mouse.move(x, y);
    await (await this.cdp()).send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y, id: 0 }] });
  }

  // The halves of a press held or dragged: of the left button, the 'middle'
  // or the 'right' one, or with `tap` of a finger.
  async down(x, y, { tap = false, button = 'left' } = {}) {
    if (tap) {
      await (await this.cdp()).send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 0 }] });
      return;
    }
    await this.playwright.mouse.move(x, y);
    await this.playwright.mouse.down({ button });
  }

  async up(x, y, { tap = false, button = 'left' } = {}) {
    if (tap) {
      await (await this.cdp()).send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      return;
    }
    await this.playwright.mouse.move(x, y);
    await this.playwright.mouse.up({ button });
  }

  // A key held down: each keyDown after the first is a repeat of it.
  keyDown(name) { return this.playwright.keyboard.down(browserKey(name)); }
  keyUp(name) { return this.playwright.keyboard.up(browserKey(name)); }

  // A DevTools protocol session of this page's own.
  async cdp() {
    this.session ??= await this.playwright.context().newCDPSession(this.playwright);
    return this.session;
  }

  async press(x, y, { tap = false } = {}) {
    if (tap) return this.playwright.touchscreen.tap(x, y);
    await this.playwright.mouse.move(x, y);
    await this.playwright.mouse.down();
    await this.playwright.mouse.up();
  }

  // Two fingers on either side of (x, y), `from` pixels from it, moving to
  // `to` pixels from it over 20 steps of a frame each.
  async pinch(x, y, from, to) {
    const session = await this.cdp();
    const fingers = (d) => [{ x: x - d, y, id: 0 }, { x: x + d, y, id: 1 }];
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(from) });
    for (let step = 1; step <= 20; ++step) {
      await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(from + ((to - from) * step) / 20) });
      await new Promise((resolve) => setTimeout(resolve, 16));
    }
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  key(key) {
    return this.playwright.keyboard.press(browserKey(key));
  }

  close() {
    return this.context ? this.context.close() : this.playwright.close();
  }
}

class FirefoxEngine {
  static async launch(executable, display, { forcedColors = false } = {}) {
    const { default: puppeteer } = await import('puppeteer-core');
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: executable,
      headless: true,
      env: { ...process.env, DISPLAY: display.name },
      // "Override the colours chosen by the page: always".
      extraPrefsFirefox: forcedColors ? { 'browser.display.document_color_use': 2 } : {},
    });
    return new FirefoxEngine(browser, display);
  }

  constructor(browser, display) {
    this.browser = browser;
    this.display = display;
  }

  async newPage({ viewport = { width: 240, height: 320 }, scale = 1 } = {}) {
    const context = await this.browser.createBrowserContext();
    const page = await context.newPage();
    await setFirefoxViewport(page, { ...viewport, deviceScaleFactor: scale });
    return new FirefoxPage(page, context);
  }

  async close() {
    await this.browser.close();
    this.display.stop();
  }
}

// Puppeteer sets the page area and the screen's orientation together; Debian
// 12's Firefox 140 ESR (before its security updates bring 153) has no
// command for the orientation, and sets the area all the same.
async function setFirefoxViewport(page, viewport) {
  try {
    await page.setViewport(viewport);
  } catch (error) {
    if (!/unknown command emulation\.setScreenOrientationOverride/.test(error.message)) throw error;
  }
}

class FirefoxPage {
  constructor(page, context) {
    this.puppeteer = page;
    this.context = context;
    this.errors = [];
    this.console = [];
    page.on('pageerror', (error) => this.errors.push(error.message));
    page.on('console', (message) => this.console.push(`${message.type()}: ${message.text()}`));
  }

  async pageErrors() { return this.errors; }
  async consoleMessages() { return this.console; }
  goto(url) { return this.puppeteer.goto(url); }
  reload() { return this.puppeteer.reload(); }
  evaluate(fn, arg) { return this.puppeteer.evaluate(fn, arg); }
  async screenshot() { return Buffer.from(await this.puppeteer.screenshot()); }
  resize(width, height, { scale = null } = {}) {
    const viewport = { width, height, deviceScaleFactor: scale ?? this.puppeteer.viewport()?.deviceScaleFactor ?? 1 };
    return setFirefoxViewport(this.puppeteer, viewport);
  }

  async move(x, y, { tap = false } = {}) {
    if (tap) return this.touch.move(x, y);
    await this.puppeteer.mouse.move(x, y);
  }

  async down(x, y, { tap = false, button = 'left' } = {}) {
    if (tap) {
      this.touch = await this.puppeteer.touchscreen.touchStart(x, y);
      return;
    }
    await this.puppeteer.mouse.move(x, y);
    await this.puppeteer.mouse.down({ button });
  }

  async up(x, y, { tap = false, button = 'left' } = {}) {
    if (tap) {
      await this.touch.end();
      this.touch = null;
      return;
    }
    await this.puppeteer.mouse.move(x, y);
    await this.puppeteer.mouse.up({ button });
  }

  keyDown(name) { return this.puppeteer.keyboard.down(browserKey(name)); }
  keyUp(name) { return this.puppeteer.keyboard.up(browserKey(name)); }

  async press(x, y, { tap = false } = {}) {
    if (tap) return this.puppeteer.touchscreen.tap(x, y);
    await this.puppeteer.mouse.move(x, y);
    await this.puppeteer.mouse.down();
    await this.puppeteer.mouse.up();
  }

  async key(name) {
    const { modifiers, key } = splitKey(name);
    const keyboard = this.puppeteer.keyboard;
    for (const modifier of modifiers) await keyboard.down(modifier);
    await keyboard.press(browserKey(key));
    for (const modifier of modifiers.reverse()) await keyboard.up(modifier);
  }

  close() { return this.context.close(); }
}

// WebDriver's codes for the keys that have no character of their own.
const kWebDriverKeys = {
  Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Escape: '\uE00C', Space: ' ',
  PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Insert: '\uE016',
  F1: '\uE031', F2: '\uE032', F3: '\uE033', F4: '\uE034', F5: '\uE035', F6: '\uE036',
  F7: '\uE037', F8: '\uE038', F9: '\uE039', F10: '\uE03A', F11: '\uE03B', F12: '\uE03C',
};

const kWebDriverButtons = { left: 0, middle: 1, right: 2 };

// A port on 127.0.0.1 that nothing listens on now.
export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
    probe.on('error', reject);
  });
}

// How many ports WebKitWebDriver is started on before the launch fails: a
// free port can be taken by another process before the driver binds it.
const kWebDriverPortTries = 5;
// How long a new session may take, and how many drivers are tried for one:
// now and then (once in some tens of sessions on a loaded machine) the
// browser WebKitWebDriver starts never answers it, and the request for the
// session waits for ever; a driver started again gives one at once.
const kNewSessionMs = 45000;
const kNewSessionTries = 3;

class WebKitEngine {
  static async launch(executable, display) {
    const engine = new WebKitEngine(executable, display);
    await engine.startDriver();
    return engine;
  }

  constructor(executable, display) {
    this.executable = executable;
    this.display = display;
    this.base = null;
    this.driver = null;
  }

  async startDriver() {
    let failure = null;
    for (let attempt = 0; attempt < kWebDriverPortTries; ++attempt) {
      const port = await freePort();
      // In a process group of its own, so that stopping it stops the
      // browsers it started too.
      const driver = spawn(this.executable, [`--port=${port}`], {
        env: { ...process.env, DISPLAY: this.display.name },
        stdio: 'ignore',
        detached: true,
      });
      const exited = new Promise((resolve) => driver.on('exit', resolve));
      this.base = `http://127.0.0.1:${port}`;
      this.driver = driver;
      const deadline = Date.now() + 10000;
      while (Date.now() < deadline && driver.exitCode === null && driver.signalCode === null) {
        try {
          // Only WebDriver's status says whether it is ready; anything else
          // on the port is another server's.
          const status = await this.call('GET', '/status');
          if (typeof status?.ready === 'boolean') return;
          failure = new Error(`another server answered on port ${port}`);
          break;
        } catch (error) {
          failure = error;
          await Promise.race([exited, new Promise((resolve) => setTimeout(resolve, 100))]);
        }
      }
      this.stopDriver();
      if (Date.now() >= deadline) break;
    }
    throw new Error(`WebKitWebDriver did not answer: ${failure?.message}`);
  }

  stopDriver() {
    try {
      process.kill(-this.driver.pid, 'SIGKILL');
    } catch {
      // gone already
    }
  }

  // A WebDriver command; past `timeout` ms without an answer it fails,
  // naming the command.
  async call(method, path, body, { timeout = null } = {}) {
    let response;
    try {
      response = await fetch(this.base + path, {
        method,
        headers: { 'Content-Type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: timeout === null ? undefined : AbortSignal.timeout(timeout),
      });
    } catch (error) {
      if (error.name === 'TimeoutError') throw new Error(`WebDriver ${method} ${path}: no answer in ${timeout} ms`);
      throw error;
    }
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${value?.error}: ${value?.message}`);
    return value;
  }

  async newPage({ viewport = { width: 240, height: 320 } } = {}) {
    const capabilities = {
      alwaysMatch: {
        browserName: 'MiniBrowser',
        // Without --automation the browser never answers the new session.
        'webkitgtk:browserOptions': { binary: kMiniBrowser, args: ['--automation'] },
      },
    };
    let session = null;
    for (let attempt = 1; session === null; ++attempt) {
      try {
        session = await this.call('POST', '/session', { capabilities }, { timeout: kNewSessionMs });
      } catch (error) {
        if (attempt >= kNewSessionTries || !/no answer/.test(error.message)) throw error;
        this.stopDriver();
        await this.startDriver();
      }
    }
    const page = new WebKitPage(this, `/session/${session.sessionId}`);
    await page.resize(viewport.width, viewport.height);
    this.focusWindow();
    return page;
  }

  // With no window manager on the X server nothing gives the browser's
  // window the focus, and a page without it shows no focus at all.
  focusWindow() {
    const env = { ...process.env, DISPLAY: this.display.name };
    const windows = execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'MiniBrowser'], { env });
    for (const id of windows.toString().trim().split('\n')) execFileSync('xdotool', ['windowfocus', id], { env });
  }

  async close() {
    this.stopDriver();
    this.display.stop();
  }
}

class WebKitPage {
  constructor(engine, session) {
    this.engine = engine;
    this.session = session;
  }

  call(method, path, body) {
    return this.engine.call(method, this.session + path, body);
  }

  // WebDriver has no event for errors on the page, so the page collects its
  // own from the moment it has loaded.
  async goto(url) {
    await this.call('POST', '/url', { url });
    await this.collectErrors();
  }

  async reload() {
    await this.call('POST', '/refresh', {});
    await this.collectErrors();
  }

  async collectErrors() {
    await this.evaluate(() => {
      window.quennicTestErrors = [];
      window.addEventListener('error', (event) => window.quennicTestErrors.push(event.message));
    });
  }

  async pageErrors() {
    return this.evaluate(() => window.quennicTestErrors ?? []);
  }

  // Runs fn(arg) in the page and resolves to what it returns or resolves to.
  async evaluate(fn, arg) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn})(arguments[0]))
        .then((value) => done({ value }), (error) => done({ error: String(error) }));`;
    const result = await this.call('POST', '/execute/async', { script, args: [arg ?? null] });
    if (result.error !== undefined) throw new Error(result.error);
    return result.value;
  }

  async screenshot() {
    return Buffer.from(await this.call('GET', '/screenshot'), 'base64');
  }

  // Sets the window so that the page area comes as near to width x height
  // as the window allows.
  async resize(width, height) {
    const rect = await this.call('POST', '/window/rect', { width, height });
    const inner = await this.evaluate(() => ({ width: innerWidth, height: innerHeight }));
    await this.call('POST', '/window/rect', {
      width: rect.width + (width - inner.width),
      height: rect.height + (height - inner.height),
    });
  }

  pointer(actions) {
    return this.call('POST', '/actions', {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
    });
  }

  move(x, y) {
    return this.pointer([{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' }]);
  }

  press(x, y) {
    return this.pointer([
      { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
      { type: 'pointerDown', button: 0 },
      { type: 'pointerUp', button: 0 },
    ]);
  }

  // WebDriver keeps a button down from one call to the next.
  down(x, y, { button = 'left' } = {}) {
    return this.pointer([
      { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
      { type: 'pointerDown', button: kWebDriverButtons[button] },
    ]);
  }

  up(x, y, { button = 'left' } = {}) {
    return this.pointer([
      { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
      { type: 'pointerUp', button: kWebDriverButtons[button] },
    ]);
  }

  key(name) {
    const { modifiers, key } = splitKey(name);
    const value = (k) => {
      if (k in kWebDriverKeys) return kWebDriverKeys[k];
      if (k.length === 1) return k;
      throw new Error(`WebDriver has no code for the key ${k}`);
    };
    const down = [...modifiers, key].map((k) => ({ type: 'keyDown', value: value(k) }));
    const up = [key, ...modifiers.reverse()].map((k) => ({ type: 'keyUp', value: value(k) }));
    return this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }] });
  }

  close() {
    return this.engine.call('DELETE', this.session);
  }
}
