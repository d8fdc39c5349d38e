// menu.test.mjs - the pop-up menu on the page: where it opens and what it
// holds, closing it without a choice, and what each choice does to the
// picture, with a mouse and with a finger.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { kEntries, unlessEngineHas, usePage } from './session.mjs';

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

test('a finger chooses as the mouse does', { skip: unlessEngineHas('touch') }, async () => {
  await withPage({ touch: true }, async (page) => {
    const menu = await page.openMenu(40, 40, { tap: true });
    const centre = menu.centres[kEntries.indexOf('Reverse Culling')];
    await page.driver.press(centre.x, centre.y, { tap: true });
    assert.equal(await page.menu(), null);
    await page.watchFor('reversed');
  });
});
