// menu.test.mjs - the pop-up menu on the page: where it opens and what it
// holds, closing it without a choice, and what each choice does to the
// picture, with a mouse and with a finger.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { kEntries, unlessEngineHas, usePage, waitUntil } from './session.mjs';

const served = usePage();

// Runs `body` on a page that has shown its starting picture, and checks
// that the program is still running afterwards.
function withPage(options, body) {
  return served.withPage(options, async (page) => {
    await page.watchFor('start');
    await body(page);
    assert.equal((await page.status()).shown, false, 'the program ended');
  });
}

test('a press or a tap opens the menu at that point, with the three entries in order', async () => {
  const cases = [
    { x: 30, y: 40, tap: false },
    { x: 60, y: 150, tap: false },
    { x: 50, y: 60, tap: true },
  ].filter(({ tap }) => !tap || !unlessEngineHas('touch'));
  for (const { x, y, tap } of cases) {
    await withPage({ touch: tap }, async (page) => {
      const menu = await page.openMenu(x, y, { tap });
      assert.deepEqual([menu.x, menu.y], [x, y], `${tap ? 'tap' : 'press'} at (${x}, ${y})`);
      assert.deepEqual(menu.entries, kEntries);
    });
  }
});

test('near the bottom right corner the menu moves in only as far as it takes to stay on the page', async () => {
  await withPage({}, async (page) => {
    const { width, height } = await page.size();
    const menu = await page.openMenu(width - 10, height - 10);
    assert.deepEqual([Math.round(menu.x + menu.width), Math.round(menu.y + menu.height)], [width, height],
                     JSON.stringify(menu));
  });
});

test('closing the menu without a choice changes nothing', async () => {
  const ways = {
    'Escape': (page) => page.key('Escape'),
    'a press outside it': (page) => page.driver.press(200, 300),
    'a tap outside it': (page) => page.driver.press(200, 300, { tap: true }),
  };
  for (const [way, close] of Object.entries(ways)) {
    if (way.includes('tap') && unlessEngineHas('touch')) continue;
    await withPage({ touch: way.includes('tap') }, async (page) => {
      await page.openMenu(20, 20, { tap: way.includes('tap') });
      await close(page);
      assert.equal(await page.menu(), null, `${way} left the menu open`);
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
    await withPage({}, async (page) => {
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
    await withPage({ touch: tap }, async (page) => {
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
