// menu.test.mjs - the pop-up menu on the page: where it opens and what it
// holds, closing it without a choice, what each choice does to the picture,
// with a mouse and with a finger, by a click, a tap or a drag, and what a
// double click or tap and the other buttons do.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { kEntries, kStartSettings as kStart, unlessEngineHas, usePage, waitUntil } from './session.mjs';

const served = usePage();

function focusedId(page) {
  return page.driver.evaluate(() => document.activeElement?.id ?? null);
}


test('a press or a tap opens the menu at that point, with the three entries in order', async () => {
  const cases = [
    { x: 30, y: 40, tap: false },
    { x: 60, y: 150, tap: false },
    { x: 50, y: 60, tap: true },
  ].filter(({ tap }) => !tap || !unlessEngineHas('touch'));
  for (const { x, y, tap } of cases) {
    await served.withStartedPage({ running: true, touch: tap }, async (page) => {
      const menu = await page.openMenu(x, y, { tap });
      assert.deepEqual([menu.x, menu.y], [x, y], `${tap ? 'tap' : 'press'} at (${x}, ${y})`);
      assert.deepEqual(menu.entries, kEntries);
    });
  }
});

test('where there is no room to the right or below, the menu opens to the left of or above the point', async () => {
  await served.withStartedPage({ running: true }, async (page) => {
    const { width, height } = await page.size();
    // The point, and the corner of the menu that is at it.
    const cases = [
      { x: width - 10, y: 30, corner: 'top right' },
      { x: 30, y: height - 10, corner: 'bottom left' },
      { x: width - 10, y: height - 10, corner: 'bottom right' },
    ];
    for (const { x, y, corner } of cases) {
      const menu = await page.openMenu(x, y);
      const at = [corner.includes('right') ? menu.x + menu.width : menu.x,
                  corner.includes('bottom') ? menu.y + menu.height : menu.y].map(Math.round);
      assert.deepEqual(at, [x, y], `opened at (${x}, ${y}), its ${corner} corner: ${JSON.stringify(menu)}`);
      await page.key('Escape');
    }
  });
});

// A page's point near each edge and corner, and at its middle.
async function pointsNearEdges(page) {
  const { width, height } = await page.size();
  return [[width / 2, height / 2], [width - 8, height / 2], [width / 2, height - 8], [width - 8, height - 8],
          [8, height - 8], [width - 8, 8]].map(([x, y]) => ({ x: Math.round(x), y: Math.round(y) }));
}

test('a double click or a double tap opens the menu and chooses nothing, near the edges too', async () => {
  const ways = [{ name: 'a double click', tap: false }, { name: 'a double tap', tap: true }]
    .filter(({ tap }) => !tap || !unlessEngineHas('touch'));
  for (const { name, tap } of ways) {
    await served.withStartedPage({ running: true, touch: tap }, async (page) => {
      for (const { x, y } of await pointsNearEdges(page)) {
        const where = `${name} at (${x}, ${y})`;
        await page.driver.press(x, y, { tap });
        await page.driver.press(x, y, { tap });
        await page.frames();
        assert.deepEqual(await page.settings(), kStart, `${where} chose an entry`);
        assert.notEqual(await page.menu(), null, `${where} left no menu open`);
        await page.key('Escape');
        await waitUntil(async () => (await page.menu()) === null, `${where}: Escape to close the menu`);
      }
    });
  }
});

test('a press dragged onto an entry and released there chooses it, by mouse and by finger', async () => {
  const effects = [['Toggle Culling', 'culling-off'], ['Reverse Culling', 'reversed'], ['Quit', null]];
  const ways = [{ name: 'a mouse drag', tap: false }, { name: 'a finger drag', tap: true }]
    .filter(({ tap }) => !tap || !unlessEngineHas('touch'));
  for (const { name, tap } of ways) {
    for (const [entry, setting] of effects) {
      await served.withPage({ touch: tap }, async (page) => {
        await page.watchFor('start');
        await page.driver.down(40, 40, { tap });
        await waitUntil(async () => (await page.menu()) !== null, 'the menu to open');
        const centre = (await page.menu()).centres[kEntries.indexOf(entry)];
        // Down the menu's left side, as a hand drags, to the entry's middle.
        for (let step = 1; step <= 5; ++step)
          await page.driver.move(40 + ((centre.x - 40) * step) / 5, 40 + ((centre.y - 40) * step) / 5, { tap });
        await page.driver.up(centre.x, centre.y, { tap });
        assert.equal(await page.menu(), null, `${name} to ${entry} left the menu open`);
        if (setting) {
          await page.watchFor(setting);
        } else {
          await waitUntil(async () => (await page.status()).exitStatus === 0, `${entry} to end the program`);
        }
      });
    }
    // Dragged back to where it was pressed, the press chooses nothing.
    await served.withStartedPage({ running: true, touch: tap }, async (page) => {
      await page.driver.down(40, 40, { tap });
      await waitUntil(async () => (await page.menu()) !== null, 'the menu to open');
      const centre = (await page.menu()).centres[0];
      await page.driver.move(centre.x, centre.y, { tap });
      await page.driver.move(40, 40, { tap });
      await page.driver.up(40, 40, { tap });
      await page.frames();
      assert.notEqual(await page.menu(), null, `${name} back to its start closed the menu`);
      assert.deepEqual(await page.settings(), kStart, `${name} back to its start chose an entry`);
    });
  }
});

test('another button closes the menu without a choice, on an entry too, and during a drag', async () => {
  for (const button of ['middle', 'right']) {
    for (const dragging of [false, true]) {
      const what = `the ${button} button${dragging ? ' during a drag' : ''}`;
      await served.withStartedPage({ running: true }, async (page) => {
        if (dragging) {
          await page.driver.down(40, 40);
          await waitUntil(async () => (await page.menu()) !== null, 'the menu to open');
        } else {
          await page.openMenu(40, 40);
        }
        const [toggle, reverse] = (await page.menu()).centres;
        await page.driver.down(toggle.x, toggle.y, { button });
        await page.driver.up(toggle.x, toggle.y, { button });
        assert.equal(await page.menu(), null, `${what} left the menu open`);
        if (dragging) await page.driver.up(reverse.x, reverse.y);
        await page.frames();
        assert.deepEqual(await page.settings(), kStart, `${what} chose an entry`);
        assert.equal(await focusedId(page), 'canvas', `${what}: focus`);
        await page.watchFor('start');
      });
    }
  }
});

test('closing the menu without a choice changes nothing', async () => {
  const ways = {
    'Escape': (page) => page.key('Escape'),
    'a press outside it': (page) => page.driver.press(200, 300),
    'a tap outside it': (page) => page.driver.press(200, 300, { tap: true }),
  };
  for (const [way, close] of Object.entries(ways)) {
    if (way.includes('tap') && unlessEngineHas('touch')) continue;
    await served.withStartedPage({ running: true, touch: way.includes('tap') }, async (page) => {
      await page.openMenu(20, 20, { tap: way.includes('tap') });
      await close(page);
      assert.equal(await page.menu(), null, `${way} left the menu open`);
      // Where a screen reader and Tab go on from.
      assert.equal(await focusedId(page), 'canvas', `${way}: focus`);
      await page.watchFor('start');
    });
  }
});

test('each choice changes the picture as it does on the desktop', async () => {
  const sequences = [
    [['Reverse Culling', 'reversed'], ['Reverse Culling', 'start']],
    [['Toggle Culling', 'culling-off'], ['Toggle Culling', 'start']],
    [['Toggle Culling', 'culling-off'], ['Reverse Culling', 'culling-off'], ['Toggle Culling', 'reversed']],
  ];
  for (const steps of sequences) {
    await served.withStartedPage({ running: true }, async (page) => {
      for (const [entry, setting] of steps) {
        await page.choose(entry);
        await page.watchFor(setting);
      }
    });
  }
});

test('a tap on an entry chooses it, also where the menu had to move to stay on the page',
     { skip: unlessEngineHas('touch') }, async () => {
  // What each entry leaves: the setting the frames show, or the end.
  const effects = [['Toggle Culling', 'culling-off'], ['Reverse Culling', 'reversed'], ['Quit', null]];
  for (const corner of [false, true]) {
    for (const [entry, setting] of effects) {
      await served.withPage({ touch: true }, async (page) => {
        await page.watchFor('start');
        const { width, height } = await page.size();
        const menu = await page.openMenu(corner ? width - 5 : 40, corner ? height - 5 : 40, { tap: true });
        const centre = menu.centres[kEntries.indexOf(entry)];
        await page.driver.press(centre.x, centre.y, { tap: true });
        assert.equal(await page.menu(), null, entry);
        if (setting) {
          await page.watchFor(setting);
        } else {
          await waitUntil(async () => (await page.status()).exitStatus === 0, `${entry} to end the program`);
        }
      });
    }
  }
});

test('a press or a tap on the menu between its entries, or a double tap there, leaves an entry focused for Enter',
     async () => {
  const ways = [
    { name: 'a press', tap: false, times: 1 },
    { name: 'a tap', tap: true, times: 1 },
    { name: 'a double tap', tap: true, times: 2 },
  ].filter(({ tap }) => !tap || !unlessEngineHas('touch'));
  for (const { name, tap, times } of ways) {
    await served.withStartedPage({ running: true, touch: tap }, async (page) => {
      const menu = await page.openMenu(40, 40, { tap });
      // Its top edge, above the first entry: the menu's border and padding.
      for (let i = 0; i < times; ++i) await page.driver.press(menu.x + menu.width / 2, menu.y + 2, { tap });
      await page.frames();
      assert.notEqual(await page.menu(), null, `${name} closed the menu`);
      assert.equal(await page.focusedEntry(), kEntries[0], `${name}: focus`);
      await page.key('Enter');
      await page.watchFor('culling-off');
    });
  }
});
