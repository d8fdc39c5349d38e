// touch.test.mjs - the page in a finger's hands, on phones and tablets and
// zoomed in: a tap anywhere opens the menu and chooses nothing, the menu
// fits or scrolls at every zoom with entries a finger can hit, it stays
// open and focused through a change of the page's size, a pinch zooms the
// page and back, and a CSS zoom on the page moves nothing off it.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { kEntries, kStartSettings as kStart, unlessEngineHas, usePage, waitUntil } from './session.mjs';

const served = usePage();

// The pages tried: a size in CSS pixels and the browser's zoom, which is
// what a page sees of zoom (its CSS pixels per device pixel).
const kPages = [
  { name: 'a portrait phone', viewport: { width: 360, height: 640 }, zoom: 1 },
  { name: 'a landscape phone', viewport: { width: 640, height: 360 }, zoom: 1 },
  { name: 'a tablet', viewport: { width: 820, height: 1180 }, zoom: 1 },
  { name: 'a landscape phone at 200 %', viewport: { width: 320, height: 180 }, zoom: 2 },
  { name: 'a landscape phone at 400 %', viewport: { width: 160, height: 90 }, zoom: 4 },
  { name: 'a 1000 x 713 window at 500 %', viewport: { width: 200, height: 143 }, zoom: 5 },
  { name: 'a 700 x 500 window at 500 %', viewport: { width: 140, height: 100 }, zoom: 5 },
  { name: 'a 360 px phone at 300 %', viewport: { width: 120, height: 213 }, zoom: 3 },
];

// From this page width on, in CSS pixels, every entry fits on one line
// beside the menu's scroll bar.
const kOneLineWidth = 200;

// The pages this engine can show.
function pagesHere() {
  return kPages.filter(({ zoom }) => zoom === 1 || !unlessEngineHas('zoom'));
}

// Runs `body` on a page of `page` (one of kPages).
function withPage({ viewport, zoom }, options, body) {
  return served.withPage({ viewport, scale: zoom, ...options }, body);
}

// The open menu's box against the page's, and how its entries are laid out.
function menuLayout(page) {
  return page.driver.evaluate(() => {
    const menu = document.querySelector('[role=menu]');
    const box = menu.getBoundingClientRect();
    const items = [...menu.querySelectorAll('[role=menuitem]')];
    const lines = (item) => {
      const range = document.createRange();
      range.selectNodeContents(item);
      return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
    };
    return {
      page: { width: innerWidth, height: innerHeight },
      box: { left: box.left, top: box.top, right: box.right, bottom: box.bottom },
      scrolls: menu.scrollHeight > menu.clientHeight,
      cutAcross: menu.scrollWidth > menu.clientWidth,
      heights: items.map((item) => item.getBoundingClientRect().height),
      lines: items.map(lines),
      cutEntries: items.filter((item) => item.scrollWidth > item.clientWidth).map((item) => item.textContent),
    };
  });
}

// Whether the focused entry is wholly inside the menu's visible box.
function focusedInView(page) {
  return page.driver.evaluate(() => {
    const menu = document.querySelector('[role=menu]').getBoundingClientRect();
    const item = document.activeElement.getBoundingClientRect();
    return item.top >= menu.top - 0.5 && item.bottom <= menu.bottom + 0.5;
  });
}

// Five points across and down the page, its edges and centre among them.
function pointsOver({ width, height }) {
  const along = (size) => [2, size / 4, size / 2, (size * 3) / 4, size - 2].map(Math.round);
  return along(width).flatMap((x) => along(height).map((y) => ({ x, y })));
}

test('a tap anywhere on the page opens the menu and chooses nothing, at every size and zoom',
     { skip: unlessEngineHas('touch') }, async () => {
  for (const shape of pagesHere()) {
    await withPage(shape, { touch: true }, async (page) => {
      for (const { x, y } of pointsOver(await page.size())) {
        const where = `${shape.name}, a tap at (${x}, ${y})`;
        await page.openMenu(x, y, { tap: true });
        await page.frames();
        assert.deepEqual(await page.settings(), kStart, `${where} chose an entry`);
        assert.notEqual(await page.menu(), null, `${where}: the menu closed`);
        assert.equal(await page.focusedEntry(), kEntries[0], where);
        await page.key('Escape');
        await waitUntil(async () => (await page.menu()) === null, `${where}: Escape to close the menu`);
      }
    });
  }
});

test('the menu fits on the page at every zoom, or scrolls, its entries whole, on one line where the page is wide ' +
     'enough, and at least 44 px tall', async () => {
  for (const shape of pagesHere()) {
    await withPage(shape, {}, async (page) => {
      const { width, height } = await page.size();
      for (const [x, y] of [[5, 5], [width - 5, height - 5], [width - 30, height / 2]]) {
        const where = `${shape.name}, opened at (${x}, ${y})`;
        await page.openMenu(x, y);
        const layout = await menuLayout(page);
        const { box } = layout;
        assert.ok(box.left >= 0 && box.top >= 0 && box.right <= layout.page.width + 0.5 &&
                  box.bottom <= layout.page.height + 0.5, `${where}: ${JSON.stringify(layout)}`);
        assert.equal(layout.cutAcross, false, `${where}: entries cut across`);
        assert.deepEqual(layout.cutEntries, [], `${where}: entries cut`);
        if (width >= kOneLineWidth) assert.deepEqual(layout.lines, [1, 1, 1], `${where}: lines of each entry`);
        assert.ok(layout.heights.every((h) => h >= 44), `${where}: entry heights ${layout.heights}`);
        if (layout.scrolls) {
          for (const key of ['End', 'Home']) {
            await page.key(key);
            assert.ok(await focusedInView(page), `${where}: after ${key} the focused entry is out of view`);
          }
        }
        await page.key('Escape');
      }
    });
  }
});

test('a change of the page\'s size keeps the menu open, on the page, with the same entry focused', async () => {
  const changes = [
    { name: 'a phone turned', from: { width: 360, height: 640 }, to: { width: 640, height: 360 } },
    { name: 'a smaller page', from: { width: 640, height: 480 }, to: { width: 240, height: 200 } },
    { name: 'zoom to 200 %', from: { width: 640, height: 360 }, to: { width: 320, height: 180 }, zoom: 2 },
  ].filter(({ zoom }) => !zoom || !unlessEngineHas('zoom'));
  for (const { name, from, to, zoom } of changes) {
    await served.withPage({ viewport: from }, async (page) => {
      const size = await page.size();
      // Opened by the keyboard near the bottom right corner, where the
      // pointer is, so that the smaller page has to move it.
      await page.driver.move(size.width - 10, size.height - 10);
      await page.key('Enter');
      await waitUntil(async () => (await page.menu()) !== null, `${name}: Enter to open the menu`);
      await page.key('ArrowDown');
      assert.equal(await page.focusedEntry(), 'Reverse Culling');
      await page.driver.resize(to.width, to.height, { scale: zoom ?? null });
      await page.frames();
      const layout = await menuLayout(page);
      const { box } = layout;
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= layout.page.width + 0.5 &&
                box.bottom <= layout.page.height + 0.5, `${name}: ${JSON.stringify(layout)}`);
      assert.equal(await page.focusedEntry(), 'Reverse Culling', `${name}: focus`);
      // Up is the menu's while it is open: it moves focus, and quits nothing.
      await page.key('ArrowUp');
      assert.equal(await page.focusedEntry(), 'Toggle Culling', `${name}: Up`);
      assert.deepEqual(await page.settings(), kStart, name);
      await page.key('Enter');
      await waitUntil(async () => !(await page.settings()).culling, `${name}: Enter to toggle culling`);
      await page.watchFor('culling-off');
    });
  }
});

// A browser that takes a swipe for its own (a pan, or its gesture that goes
// back a page) tells the page by cancelling the finger's pointer.
test('a swipe along the open menu is the page\'s: the browser takes it for no pan, and stays on the page',
     { skip: unlessEngineHas('touch') }, async () => {
  await withPage(kPages[0], { touch: true }, async (page) => {
    // A page to go back to, as the link that led here leaves.
    await page.driver.goto(`${await page.driver.evaluate(() => location.href)}?again`);
    await page.waitForStart();
    await page.driver.evaluate(() => {
      window.quennicCancels = 0;
      window.addEventListener('pointercancel', () => ++window.quennicCancels, true);
    });
    for (const distance of [200, -200]) {
      const menu = await page.openMenu(distance > 0 ? 20 : 340, 60, { tap: true });
      const from = { x: menu.x + menu.width / 2, y: menu.centres[1].y };
      await page.driver.down(from.x, from.y, { tap: true });
      for (let step = 1; step <= 10; ++step) {
        await page.driver.move(from.x + (distance * step) / 10, from.y, { tap: true });
        await new Promise((resolve) => setTimeout(resolve, 16));
      }
      await page.driver.up(from.x + distance, from.y, { tap: true });
      await page.frames(10);
      assert.equal(await page.driver.evaluate(() => location.search), '?again', `a swipe of ${distance} px`);
      assert.equal(await page.driver.evaluate(() => window.quennicCancels), 0, `a swipe of ${distance} px was panned`);
      await page.key('Escape');
    }
    assert.deepEqual(await page.settings(), kStart);
  });
});

// Pinches with two fingers about (x, y), from `from` to `to` pixels apart
// from it, and resolves to the page's zoom once it has settled.
async function pinch(page, x, y, from, to) {
  await page.driver.pinch(x, y, from, to);
  let scale = 0;
  await waitUntil(async () => {
    const previous = scale;
    await page.frames(5);
    scale = await page.driver.evaluate(() => window.visualViewport.scale);
    return scale === previous;
  }, 'the zoom to settle');
  return scale;
}

test('a pinch zooms the page in, on the menu or the picture, and back out to where it was',
     { skip: unlessEngineHas('pinch') }, async () => {
  await withPage(kPages[0], { touch: true }, async (page) => {
    await page.openMenu(60, 60, { tap: true });
    const menu = await page.menu();
    const onMenu = await pinch(page, menu.x + menu.width / 2, menu.y + menu.height / 2, 20, 100);
    assert.ok(onMenu > 1.5, `a pinch on the menu left the page at ${onMenu}x`);
    await page.key('Escape');
    await waitUntil(async () => (await page.menu()) === null, 'Escape to close the menu');
    const back = await pinch(page, 180, 320, 100, 10);
    assert.ok(Math.abs(back - 1) < 0.01, `a pinch on the picture left the page at ${back}x`);
    const onPicture = await pinch(page, 180, 320, 20, 100);
    assert.ok(onPicture > 1.5, `a pinch on the picture left the page at ${onPicture}x`);
    assert.equal(await page.menu(), null, 'a pinch on the picture left a menu open');
    assert.equal(await pinch(page, 180, 320, 100, 10), 1, 'a second pinch back');
    assert.deepEqual(await page.settings(), kStart);
    await page.watchFor('start');
  });
});

test('with a CSS zoom on the page the menu opens at the point pressed, on the page, and the canvas keeps every pixel',
     { skip: unlessEngineHas('css-zoom') }, async () => {
  await served.withPage({ viewport: { width: 400, height: 300 } }, async (page) => {
    for (const zoom of [2, 0.5]) {
      await page.driver.evaluate((z) => { document.documentElement.style.zoom = String(z); }, zoom);
      await page.frames();
      const menu = await page.openMenu(20, 10);
      assert.deepEqual([Math.round(menu.x), Math.round(menu.y)], [20, 10], `zoom ${zoom}`);
      await page.key('Escape');
      const corner = await page.openMenu(390, 290);
      assert.deepEqual([Math.round(corner.x + corner.width), Math.round(corner.y + corner.height)], [390, 290],
                       `zoom ${zoom}, opened near the bottom right corner, to the left and above`);
      await page.key('Escape');
      const buffer = await page.driver.evaluate(() => [document.getElementById('canvas').width,
                                                       document.getElementById('canvas').height]);
      assert.deepEqual(buffer, [400, 300], `zoom ${zoom}: the canvas's drawing buffer`);
    }
    await page.watchFor('start');
  });
});
