// keyboard.test.mjs - the menu from the keyboard alone: the keys that open
// it and where, moving between its entries, choosing, closing it and where
// focus goes, the pointer and the keys marking the same entry, and the names
// and roles a screen reader reads out.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { kEngine, kEntries, kStartSettings, unlessEngineHas, usePage, waitUntil } from './session.mjs';

const served = usePage();


// What has focus: the entry's text, 'canvas', or the element's tag; and
// whether the browser shows it.
function focusOf(page) {
  return page.driver.evaluate(() => {
    const element = document.activeElement;
    const name = element.id === 'canvas' ? 'canvas'
      : element.getAttribute('role') === 'menuitem' ? element.textContent : element.tagName.toLowerCase();
    return { name, visible: element.matches(':focus-visible') };
  });
}

async function openWith(page, key) {
  await page.key(key);
  await waitUntil(async () => (await page.menu()) !== null, `${key} to open the menu`);
  return page.menu();
}

const kOpeningKeys = ['Enter', 'Space', 'Shift+F10', 'ContextMenu']
  .filter((key) => key !== 'ContextMenu' || !unlessEngineHas('context-menu-key'));

test('Enter, Space, Shift+F10 and the context-menu key open the menu at the middle, first entry focused', async () => {
  for (const key of kOpeningKeys) {
    await served.withStartedPage({ running: true }, async (page) => {
      const { width, height } = await page.size();
      const menu = await openWith(page, key);
      // At the middle, or moved in as far as it must to stay on the page.
      assert.equal(menu.x, Math.min(width / 2, width - menu.width), `${key}: ${JSON.stringify(menu)}`);
      assert.equal(menu.y, Math.min(height / 2, height - menu.height), `${key}: ${JSON.stringify(menu)}`);
      assert.deepEqual(menu.entries, kEntries);
      assert.deepEqual(await focusOf(page), { name: kEntries[0], visible: true }, key);
    });
  }
});

// A key held for 800 ms repeats this many times under X's auto-repeat as
// most desktops set it: the first repeat after 500 ms, then 30 a second.
const kRepeats = 9;

async function hold(page, key, repeats = kRepeats) {
  for (let i = 0; i <= repeats; ++i) await page.driver.keyDown(key);
  await page.driver.keyUp(key);
  await page.frames();
}

test('a held Enter or Space opens the menu once, or chooses once, and a held Down moves on through it',
     { skip: unlessEngineHas('held-keys') }, async () => {
  for (const key of ['Enter', 'Space']) {
    await served.withStartedPage({ running: true }, async (page) => {
      await hold(page, key);
      assert.notEqual(await page.menu(), null, `${key} held: the menu`);
      assert.deepEqual(await page.settings(), kStartSettings, `${key} held chose`);
      assert.equal((await focusOf(page)).name, kEntries[0], `${key} held: focus`);
      // Down, and three repeats: round the three entries to the second.
      await hold(page, 'ArrowDown', 3);
      assert.equal((await focusOf(page)).name, kEntries[1], 'Down held');
      await hold(page, key);
      assert.equal(await page.menu(), null, `${key} held on an entry left a menu open`);
      await page.watchFor('reversed');
    });
  }
});

test('a key opens the menu where the pointer last was', async () => {
  await served.withStartedPage({ running: true }, async (page) => {
    await page.driver.move(40, 70);
    const menu = await openWith(page, 'Enter');
    assert.deepEqual([menu.x, menu.y], [40, 70]);
  });
});

test('the arrows, Tab, Shift+Tab, Home and End move between the entries, round at the ends', async () => {
  const steps = [
    ['ArrowDown', 'Reverse Culling'], ['ArrowDown', 'Quit'], ['ArrowDown', 'Toggle Culling'],
    ['ArrowUp', 'Quit'], ['ArrowUp', 'Reverse Culling'],
    ['Tab', 'Quit'], ['Tab', 'Toggle Culling'], ['Shift+Tab', 'Quit'], ['Shift+Tab', 'Reverse Culling'],
    ['Home', 'Toggle Culling'], ['End', 'Quit'],
  ];
  await served.withStartedPage({ running: true }, async (page) => {
    await openWith(page, 'Enter');
    for (const [key, entry] of steps) {
      await page.key(key);
      assert.deepEqual(await focusOf(page), { name: entry, visible: true }, `after ${key}`);
    }
    assert.notEqual(await page.menu(), null, 'moving closed the menu');
  });
});

test('Escape closes the menu without a choice and gives focus back to the canvas', async () => {
  await served.withStartedPage({ running: true }, async (page) => {
    await openWith(page, 'Enter');
    await page.key('ArrowDown');
    await page.key('Escape');
    assert.equal(await page.menu(), null);
    assert.equal((await focusOf(page)).name, 'canvas');
    await page.watchFor('start');
  });
});

// The entries drawn as marked: with the background of the focused one.
function marked(page) {
  return page.driver.evaluate(() => {
    const items = [...document.querySelectorAll('[role=menuitem]')];
    const plain = getComputedStyle(document.querySelector('[role=menu]')).backgroundColor;
    return items.filter((item) => {
      const colour = getComputedStyle(item).backgroundColor;
      return colour !== plain && colour !== 'rgba(0, 0, 0, 0)';
    }).map((item) => item.textContent);
  });
}

test('a press opens the menu with its first entry focused, and Escape gives focus back to the canvas', async () => {
  await served.withStartedPage({ running: true }, async (page) => {
    await page.openMenu(40, 60);
    assert.equal((await focusOf(page)).name, kEntries[0]);
    await page.key('Escape');
    assert.equal(await page.menu(), null);
    assert.equal((await focusOf(page)).name, 'canvas');
  });
});

test('the pointer moving onto an entry focuses it, so one entry is marked and Enter chooses it', async () => {
  await served.withStartedPage({ running: true }, async (page) => {
    await page.driver.move(20, 20);
    const menu = await openWith(page, 'Enter');
    assert.deepEqual(await marked(page), [kEntries[0]]);
    for (const entry of ['Reverse Culling', 'Quit', 'Reverse Culling']) {
      const { x, y } = menu.centres[kEntries.indexOf(entry)];
      await page.driver.move(x, y);
      assert.equal((await focusOf(page)).name, entry);
      assert.deepEqual(await marked(page), [entry]);
    }
    // The keys move on from the entry the pointer marked.
    await page.key('ArrowUp');
    assert.deepEqual(await marked(page), [kEntries[0]]);
    await page.key('ArrowDown');
    await page.key('Enter');
    await page.watchFor('reversed');
  });
});

test('Enter and Space choose the focused entry, as a click does', async () => {
  // Each step: the key that opens, the keys that move, the key that chooses.
  const steps = [
    [['Enter', 'ArrowDown', 'Enter'], 'reversed'],
    [['Space', 'Space'], 'culling-off'],
    [['Shift+F10', 'End', 'ArrowUp', 'Space'], 'culling-off'],
    // Reversed twice, so culling comes back with the starting winding.
    [['Enter', 'Home', 'Enter'], 'start'],
  ];
  await served.withStartedPage({ running: true }, async (page) => {
    for (const [keys, setting] of steps) {
      await openWith(page, keys[0]);
      for (const key of keys.slice(1)) await page.key(key);
      assert.equal(await page.menu(), null, `${keys.join(', ')} left the menu open`);
      assert.equal((await focusOf(page)).name, 'canvas', `${keys.join(', ')}: focus did not come back`);
      await page.watchFor(setting);
    }
  });
});

test('"Quit" chosen from the keyboard ends the program with status 0', async () => {
  await served.withPage({}, async (page) => {
    await page.watchFor('start');
    await openWith(page, 'Enter');
    await page.key('End');
    await page.key('Enter');
    await waitUntil(async () => (await page.status()).exitStatus !== null, 'the program to end');
    assert.equal((await page.status()).exitStatus, 0);
  });
});

test('the canvas takes focus from Tab, and says what it is and that it opens a menu', async () => {
  await served.withStartedPage({ running: true }, async (page) => {
    await page.key('Tab');
    assert.deepEqual(await focusOf(page), { name: 'canvas', visible: true });
    const canvas = await page.driver.evaluate(() => {
      const element = document.getElementById('canvas');
      return ['tabindex', 'role', 'aria-label', 'aria-haspopup', 'aria-expanded']
        .map((name) => element.getAttribute(name));
    });
    assert.deepEqual(canvas.slice(0, 2), ['0', 'button']);
    assert.match(canvas[2], /^Quennic: .*menu/);
    assert.deepEqual(canvas.slice(3), ['menu', 'false']);
    // It names the menu it controls only while there is one.
    const controls = () => page.driver.evaluate(() => {
      const element = document.getElementById('canvas');
      const id = element.getAttribute('aria-controls');
      return [element.getAttribute('aria-expanded'), id, id !== null && document.getElementById(id)?.getAttribute('role')];
    });
    assert.deepEqual(await controls(), ['false', null, false]);
    await openWith(page, 'Enter');
    assert.deepEqual(await controls(), ['true', 'glut-menu', 'menu']);
    await page.key('Escape');
    assert.deepEqual(await controls(), ['false', null, false]);
  });
});

test('a screen reader finds the canvas as a button and the menu by its name and entries',
     { skip: unlessEngineHas('accessibility-tree') }, async () => {
  await served.withStartedPage({ running: true }, async (page) => {
    const tree = async () => page.driver.playwright.locator('body').ariaSnapshot();
    assert.match(await tree(), /- '?button "Quennic: [^"]*menu[^"]*"/, kEngine);
    await openWith(page, 'Enter');
    assert.match(await tree(),
                 /- menu "Quennic":\n\s+- menuitem "Toggle Culling"\n\s+- menuitem "Reverse Culling"\n\s+- menuitem "Quit"/);
  });
});
