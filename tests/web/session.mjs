// session.mjs - the web page served on 127.0.0.1 and opened in one of the
// browser engines (QUENNIC_ENGINE: chromium, firefox or webkit), with the
// steps a user takes: open the menu, choose an entry, press a key, and watch
// the frames until they show a setting.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, before } from 'node:test';

import { kFeatures, launchEngine } from './engines.mjs';
import { decodePng } from './png.mjs';
import { startServer } from './server.mjs';

export { startServer };

// The engine this run of a test file drives.
export const kEngine = process.env.QUENNIC_ENGINE ?? 'chromium';

// A test's `skip` option: false where the engine has every feature named
// (see engines.mjs), else the reason it is skipped.
export function unlessEngineHas(...features) {
  const missing = features.filter((feature) => !kFeatures[kEngine].has(feature));
  return missing.length ? `${kEngine}'s driver has no ${missing.join(', ')}` : false;
}

// Bounds on polling; a healthy run needs a small part of each.
export const kPageLimit = 10000;
export const kFrameLimit = 20000;

// The menu entries from top to bottom, as the user sees them.
export const kEntries = ['Toggle Culling', 'Reverse Culling', 'Quit'];

// What settings() gives for the starting picture of a running program.
export const kStartSettings = { culling: true, ccw: true, ended: false };

// How many distinct frames must agree before a setting counts as shown.
const kAgreeingFrames = 3;

// How many screenshots in a row may show the same picture of a box that
// turns on every frame before they count as standing still (WebKitGTK's
// have, now and then, from the first frame on, while the page drew on).
const kStillScreenshots = 100;

// Serves the page and starts the engine for the tests of one file. Each
// test then runs its body on a fresh page with `withPage` (of the served
// page, or of `options.url`), which fails it if an error was thrown on the
// page, and gives what the body returned.
export function usePage() {
  const shared = {};
  before(async () => {
    shared.server = await startServer(process.env.QUENNIC_WEB_DIR);
    shared.engine = await launchEngine(kEngine);
  });
  after(async () => {
    await shared.engine?.close();
    shared.server?.stop();
  });
  return {
    get url() { return shared.server.url; },
    async withPage(options, body) {
      const page = await WebPage.open(shared.engine, options.url ?? shared.server.url, options);
      try {
        const result = await body(page);
        assert.deepEqual(await page.driver.pageErrors(), [], 'errors on the page');
        return result;
      } finally {
        await page.close();
      }
    },
    // The same, once the page has shown its starting picture; with
    // `options.running`, the program must not have ended by the end.
    withStartedPage(options, body) {
      return this.withPage(options, async (page) => {
        await page.watchFor('start');
        const result = await body(page);
        if (options.running) assert.equal((await page.status()).exitStatus, null, 'the program ended');
        return result;
      });
    },
  };
}

// A page of the program in one engine.
export class WebPage {
  // `pausedClock` (Chromium only) draws frames only when the test moves the
  // page's clock on.
  static async open(engine, url, { viewport = { width: 240, height: 320 }, scale = 1, touch = false,
                                   pausedClock = false } = {}) {
    const driver = await engine.newPage({ viewport, scale, touch });
    const self = new WebPage(driver);
    if (pausedClock) {
      const start = new Date('2026-01-01T00:00:00Z');
      await driver.playwright.clock.install({ time: start });
      await driver.playwright.clock.pauseAt(new Date(start.getTime() + 1000));
    }
    await driver.goto(url);
    await self.waitForStart();
    return self;
  }

  constructor(driver) {
    this.driver = driver;
  }

  // Waits until the program has started, or the page says why it has not.
  waitForStart() {
    return waitUntil(() => this.driver.evaluate(
      () => Boolean(window.Module?.calledRun || !document.getElementById('status').hidden)),
    'the program to start', kPageLimit);
  }

  close() {
    return this.driver.close();
  }

  // The page area in CSS pixels.
  size() {
    return this.driver.evaluate(() => ({ width: innerWidth, height: innerHeight }));
  }

  // The page as the user sees it, in device pixels, or with `css` (where
  // the engine has a device scale) in CSS pixels; with `square`, only the
  // square as tall as the page at its centre, which on a page much wider
  // than tall holds the whole box at a size the frame fitter can read.
  async frame({ css = false, square = false } = {}) {
    const image = decodePng(await this.driver.screenshot({ css }));
    return square ? centreSquare(image) : image;
  }

  // The frame the page draws next, read from its drawing buffer as soon as
  // it is drawn, in the form frame() gives; null if it draws none within a
  // second. What the page draws, where the screenshots stand still.
  async drawnFrame({ square = false } = {}) {
    const drawn = await this.driver.evaluate(() => new Promise((resolve) => {
      const timer = setTimeout(() => resolve(null), 1000);
      // Asked for after the page asked for its next frame, this runs just
      // after the page has drawn that frame, before the browser shows it.
      requestAnimationFrame(() => {
        clearTimeout(timer);
        const gl = window.Module.ctx;
        const { drawingBufferWidth: width, drawingBufferHeight: height } = gl;
        const pixels = new Uint8Array(width * height * 4);
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        let text = '';
        for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
        resolve({ width, height, pixels: btoa(text) });
      });
    }));
    if (!drawn) return null;
    const { width, height } = drawn;
    const rgba = Buffer.from(drawn.pixels, 'base64');
    const rgb = Buffer.alloc(width * height * 3);
    // GL's rows run from the bottom up.
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const from = ((height - 1 - y) * width + x) * 4;
        rgba.copy(rgb, (y * width + x) * 3, from, from + 3);
      }
    }
    const image = { width, height, rgb };
    return square ? centreSquare(image) : image;
  }

  // The status line: its text, and the exit status once the program ended.
  async status() {
    return this.driver.evaluate(() => {
      const line = document.getElementById('status');
      return {
        shown: !line.hidden,
        text: line.textContent,
        exitStatus: line.dataset.exitStatus === undefined ? null : Number(line.dataset.exitStatus),
      };
    });
  }

  // The open menu's box and its entries' texts, or null if none is open.
  async menu() {
    return this.driver.evaluate(() => {
      const menu = document.querySelector('[role=menu]');
      if (!menu) return null;
      const box = menu.getBoundingClientRect();
      const items = [...menu.querySelectorAll('[role=menuitem]')];
      return {
        x: box.left, y: box.top, width: box.width, height: box.height,
        entries: items.map((item) => item.textContent),
        centres: items.map((item) => {
          const r = item.getBoundingClientRect();
          return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
        }),
      };
    });
  }

  // The settings as the page's WebGL has them, as { culling, ccw }, and
  // whether the program has ended.
  settings() {
    return this.driver.evaluate(() => {
      const gl = window.Module.ctx;
      return {
        culling: gl.isEnabled(gl.CULL_FACE),
        ccw: gl.getParameter(gl.FRONT_FACE) === gl.CCW,
        ended: document.getElementById('status').dataset.exitStatus !== undefined,
      };
    });
  }

  // The text of the focused menu entry, or null if focus is elsewhere.
  focusedEntry() {
    return this.driver.evaluate(() => {
      const focused = document.activeElement;
      return focused?.getAttribute('role') === 'menuitem' ? focused.textContent : null;
    });
  }

  // Resolves once the page has drawn `count` more browser frames, by which
  // time the input events sent before have been handled.
  frames(count = 2) {
    return this.driver.evaluate((n) => new Promise((resolve) => {
      const next = (left) => (left ? requestAnimationFrame(() => next(left - 1)) : resolve());
      next(n);
    }), count);
  }

  // Presses the left button at (x, y), or taps there on a touch screen,
  // and waits for the menu.
  async openMenu(x, y, { tap = false } = {}) {
    await this.driver.press(x, y, { tap });
    await waitUntil(async () => (await this.menu()) !== null, 'the menu to open');
    return this.menu();
  }

  // Opens the menu a quarter of the way into the page and clicks on an entry.
  async choose(entry) {
    const { width, height } = await this.size();
    const menu = await this.openMenu(width / 4, height / 4);
    const centre = menu.centres[kEntries.indexOf(entry)];
    await this.driver.press(centre.x, centre.y);
    await waitUntil(async () => (await this.menu()) === null, 'the menu to close');
  }

  // Presses a key by name ('ArrowUp', 'Shift+Tab', ...) on the page.
  key(name) {
    return this.driver.key(name);
  }

  // Has the browser take the page's WebGL context away, as phones do to a
  // tab in the background, and give it back.
  async loseContext() {
    await this.driver.evaluate(() => {
      // Kept for the restore: once the context is lost getExtension gives null.
      window.quennicLoseContext = window.Module.ctx.getExtension('WEBGL_lose_context');
      window.quennicLoseContext.loseContext();
    });
    await waitUntil(() => this.driver.evaluate(() => window.Module.ctx.isContextLost()), 'the context to be lost');
  }

  async restoreContext() {
    await this.driver.evaluate(() => window.quennicLoseContext.restoreContext());
    await waitUntil(async () => !(await this.driver.evaluate(() => window.Module.ctx.isContextLost())),
                    'the context to come back');
  }

  // Watches frames until they show `expected` and, between them, rule out
  // both other settings; once a frame shows it, every later one must too.
  // `square` watches the square at the centre (see frame). The frames are
  // screenshots, or what the page draws once they stand still.
  async watchFor(expected, { square = false } = {}) {
    const deadline = Date.now() + kFrameLimit;
    const ruledOut = new Set();
    let previous = null;
    let agreeing = 0;
    let distinct = 0, repeated = 0, still = 0;
    let drawn = false;
    let last = 'no frame was taken';
    while (Date.now() < deadline) {
      const image = drawn ? await this.drawnFrame({ square }) : await this.frame({ square });
      if (!image) throw new Error(`the page drew no frame for a second; the last one, ${last}`);
      if (previous && image.rgb.equals(previous.rgb)) {
        ++repeated;
        if (++still >= kStillScreenshots && !drawn) {
          drawn = true;
          previous = null;
        }
        continue;
      }
      still = 0;
      previous = image;
      ++distinct;
      const fit = fitFrame(image);
      last = fit.describe;
      if (!fit.shows.includes(expected)) {
        if (agreeing > 0) throw new Error(`a frame stopped showing ${expected}: ${last}`);
        continue;
      }
      ++agreeing;
      for (const other of fit.rulesOut) ruledOut.add(other);
      if (agreeing >= kAgreeingFrames && Object.keys(fit.pose).every((s) => s === expected || ruledOut.has(s)))
        return;
    }
    throw new Error(`the frames never showed ${expected} alone (${distinct} distinct frames, ` +
                    `${repeated} repeats, ${agreeing} showing it${drawn ? ', read from the drawing buffer once ' +
                    'the screenshots stood still' : ''}); the last one, ${last}`);
  }
}

function centreSquare({ width, height, rgb }) {
  if (width <= height) return { width, height, rgb };
  const left = Math.floor((width - height) / 2);
  const square = Buffer.alloc(height * height * 3);
  for (let y = 0; y < height; ++y)
    rgb.copy(square, y * height * 3, (y * width + left) * 3, (y * width + left + height) * 3);
  return { width: height, height, rgb: square };
}

// Which settings a frame shows and rules out, and the best pose of each
// with its count of differing samples, counted in full if `exact`: see
// quennic_fit_frame.
export function fitFrame({ width, height, rgb }, { exact = false } = {}) {
  const args = [String(width), String(height), ...(exact ? ['--exact'] : [])];
  const result = spawnSync(process.env.QUENNIC_FIT_FRAME, args, { input: rgb });
  if (result.status !== 0) throw new Error(`quennic_fit_frame failed: ${result.stderr}`);
  return JSON.parse(result.stdout);
}

// The colours a frame holds, each as "r,g,b".
export function coloursOf({ rgb }) {
  const colours = new Set();
  for (let i = 0; i < rgb.length; i += 3) colours.add(`${rgb[i]},${rgb[i + 1]},${rgb[i + 2]}`);
  return colours;
}

export async function waitUntil(condition, what, limit = kFrameLimit) {
  const deadline = Date.now() + limit;
  while (Date.now() < deadline) {
    if (await condition()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}
