// page.test.mjs - the page itself: its title and a canvas that covers it at
// any size, the first frame, one turn step per browser frame, the spin in
// flat colours, and a browser without WebGL.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchEngine } from './engines.mjs';
import { WebPage, coloursOf, fitFrame, kEngine, unlessEngineHas, usePage, waitUntil } from './session.mjs';

const kBlack = '0,0,0';
const kRed = '255,0,0';
const kFlatColours = new Set([kBlack, kRed, '0,255,0', '0,0,255']);
const kFramePeriod = 16; // milliseconds of the paused clock per browser frame

const served = usePage();
const withPage = served.withPage;

async function layoutOf(page) {
  return page.driver.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    const root = document.scrollingElement;
    return {
      title: document.title,
      box: [box.left, box.top, box.width, box.height],
      buffer: [canvas.width, canvas.height],
      drawn: [window.Module.ctx.drawingBufferWidth, window.Module.ctx.drawingBufferHeight],
      scrolls: root.scrollWidth > window.innerWidth || root.scrollHeight > window.innerHeight,
      size: [window.innerWidth, window.innerHeight],
    };
  });
}

// The page area asked for, where the engine sets it exactly; else (WebKit's
// window has a smallest size) the one it gave.
function checkSize(layout, viewport, where) {
  if (!unlessEngineHas('exact-size')) assert.deepEqual(layout.size, [viewport.width, viewport.height], where);
}

test('the page is titled "Quennic" and its canvas covers it, one buffer pixel per device pixel', async () => {
  const cases = [
    { viewport: { width: 240, height: 320 }, scale: 1 },
    { viewport: { width: 800, height: 600 }, scale: 1 },
    { viewport: { width: 180, height: 320 }, scale: 2 },
  ].filter(({ scale }) => scale === 1 || !unlessEngineHas('scale'));
  for (const { viewport, scale } of cases) {
    await withPage({ viewport, scale }, async (page) => {
      const where = `${viewport.width}x${viewport.height} at scale ${scale}`;
      await page.watchFor('start');
      const layout = await layoutOf(page);
      checkSize(layout, viewport, where);
      const [width, height] = layout.size;
      assert.equal(layout.title, 'Quennic');
      assert.deepEqual(layout.box, [0, 0, width, height], where);
      assert.deepEqual(layout.buffer, [width * scale, height * scale], where);
      assert.equal(layout.scrolls, false, where);
    });
  }
});

test('resizing the page resizes the canvas and re-fits the picture', async () => {
  await withPage({}, async (page) => {
    await page.watchFor('start');
    for (const viewport of [{ width: 400, height: 200 }, { width: 150, height: 450 }, { width: 320, height: 320 },
                            { width: 900, height: 700 }]) {
      await page.driver.resize(viewport.width, viewport.height);
      await waitUntil(async () => {
        const layout = await layoutOf(page);
        return layout.buffer[0] === layout.size[0] && layout.buffer[1] === layout.size[1];
      }, `the canvas to follow ${viewport.width}x${viewport.height}`);
      await page.watchFor('start');
      checkSize(await layoutOf(page), viewport, `${viewport.width}x${viewport.height}`);
    }
  });
});

// A page past what the GL holds: a strip longer than the widest viewport,
// and screens of many device pixels per pixel, past the viewport and past
// the drawing buffer the browser gives.
async function pastTheLimit() {
  const [maxWidth, maxHeight] = await withPage({}, (page) => page.driver.evaluate(
    () => [...window.Module.ctx.getParameter(window.Module.ctx.MAX_VIEWPORT_DIMS)]));
  const cases = [
    { viewport: { width: maxWidth + 800, height: 500 }, scale: 1 },
    { viewport: { width: 1920, height: 1080 }, scale: 8 },
    { viewport: { width: 1500, height: 1500 }, scale: 8 },
  ].filter(({ scale }) => scale === 1 || !unlessEngineHas('scale'));
  return { limit: [maxWidth, maxHeight], cases };
}

test('past what the GL holds, the canvas is scaled down whole in the page\'s shape', async () => {
  const { limit: [maxWidth, maxHeight], cases } = await pastTheLimit();
  for (const { viewport, scale } of cases) {
    await withPage({ viewport, scale }, async (page) => {
      const where = `${viewport.width}x${viewport.height} at scale ${scale}`;
      const layout = await layoutOf(page);
      const [width, height] = layout.size;
      const [bufferWidth, bufferHeight] = layout.buffer;
      assert.deepEqual(layout.box, [0, 0, width, height], where);
      assert.deepEqual(layout.drawn, layout.buffer, `${where}: the browser gave less than the canvas asks for`);
      assert.ok(bufferWidth <= maxWidth && bufferHeight <= maxHeight, `${where}: ${layout.buffer} is past the limit`);
      assert.ok(bufferWidth < width * scale || bufferHeight < height * scale, `${where}: not past the limit`);
      // Within a pixel of the page's shape.
      assert.ok(Math.abs(bufferWidth * height - bufferHeight * width) <= width + height,
                `${where}: ${layout.buffer} is not the page's shape`);
    });
  }
});

test('past what the GL holds, the box stays whole and centred', { skip: unlessEngineHas('wide') }, async () => {
  const { cases } = await pastTheLimit();
  for (const { viewport, scale } of cases) {
    await withPage({ viewport, scale }, async (page) => {
      if (scale === 1) {
        await page.watchFor('start', { square: true });
      } else {
        const fit = fitFrame(await page.frame({ css: true }));
        assert.ok(fit.shows.includes('start'), `${viewport.width}x${viewport.height} at scale ${scale}: ${fit.describe}`);
      }
    });
  }
});

// The red pixels' bounding box, and whether every pixel in it is red.
function redBox({ width, height, rgb }) {
  let left = width, right = -1, top = height, bottom = -1, count = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = 3 * (y * width + x);
      if (rgb[i] === 255 && rgb[i + 1] === 0 && rgb[i + 2] === 0) {
        left = Math.min(left, x); right = Math.max(right, x);
        top = Math.min(top, y); bottom = Math.max(bottom, y);
        ++count;
      }
    }
  }
  const boxWidth = right - left + 1, boxHeight = bottom - top + 1;
  return { left, top, width: boxWidth, height: boxHeight, solid: count === boxWidth * boxHeight };
}

test('the first frame is the red front face alone, square, centred and 0.4828 of the height',
     { skip: unlessEngineHas('clock') }, async () => {
  // The face's half-side 0.5 at distance 2.5, under a 45-degree field of view.
  const fraction = 0.2 / Math.tan(Math.PI / 8);
  for (const viewport of [{ width: 240, height: 320 }, { width: 320, height: 240 }]) {
    await withPage({ viewport, pausedClock: true }, async (page) => {
      const where = `${viewport.width}x${viewport.height}`;
      assert.deepEqual([...coloursOf(await page.frame())], [kBlack], `${where}: drawn before the first frame`);

      await page.driver.playwright.clock.runFor(kFramePeriod);
      const frame = await page.frame();
      assert.deepEqual([...coloursOf(frame)].sort(), [kBlack, kRed], where);
      const face = redBox(frame);
      assert.ok(face.solid, `${where}: the red face has holes`);
      assert.ok(Math.abs(face.width - face.height) <= 1, `${where}: ${face.width}x${face.height} is not square`);
      assert.ok(Math.abs(face.left + face.width / 2 - viewport.width / 2) <= 1, `${where}: not centred across`);
      assert.ok(Math.abs(face.top + face.height / 2 - viewport.height / 2) <= 1, `${where}: not centred down`);
      assert.ok(Math.abs(face.height - fraction * viewport.height) <= 1,
                `${where}: the face is ${face.height} high, not ${fraction} of ${viewport.height}`);
    });
  }
});

test('each browser frame draws the next step of the turn, and nothing moves between frames',
     { skip: unlessEngineHas('clock') }, async () => {
  await withPage({ pausedClock: true }, async (page) => {
    let frames = 0;
    for (const target of [10, 57, 240]) {
      await page.driver.playwright.clock.runFor(kFramePeriod * (target - frames));
      frames = target;
      const frame = await page.frame();
      const fit = fitFrame(frame);
      assert.ok(fit.shows.includes('start'), fit.describe);
      // Frame k shows the box after k - 1 idle steps. Poses 180 apart look
      // the same: the box turned half a turn about Y, red for red, green for
      // green.
      assert.equal(fit.pose.start % 180, (target - 1) % 180, `after ${target} frames: ${fit.describe}`);

      await new Promise((resolve) => setTimeout(resolve, 100));
      assert.ok((await page.frame()).rgb.equals(frame.rgb), 'the picture changed while no frame was due');
    }
  });
});

test('the box spins in flat red, green and blue', async () => {
  await withPage({}, async (page) => {
    const seen = [];
    await waitUntil(async () => {
      const frame = await page.frame();
      if (!seen.some((earlier) => earlier.rgb.equals(frame.rgb))) seen.push(frame);
      return seen.length >= 5;
    }, 'five distinct frames');
    for (const frame of seen) {
      for (const colour of coloursOf(frame))
        assert.ok(kFlatColours.has(colour), `colour ${colour} is not one of the box's`);
      const fit = fitFrame(frame);
      assert.ok(fit.shows.includes('start'), fit.describe);
    }
  });
});

test('without WebGL the page says so and the program ends with status 1',
     { skip: unlessEngineHas('no-webgl') }, async () => {
  const noWebGL = await launchEngine(kEngine, { chromiumFlags: ['--disable-webgl'] });
  try {
    const page = await WebPage.open(noWebGL, served.url);
    await waitUntil(async () => (await page.status()).exitStatus !== null, 'the program to end');
    const status = await page.status();
    assert.equal(status.exitStatus, 1);
    assert.ok(status.shown);
    assert.match(status.text, /needs WebGL/);
    assert.deepEqual(await page.driver.pageErrors(), []);
  } finally {
    await noWebGL.close();
  }
});
