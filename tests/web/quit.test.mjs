// quit.test.mjs - ending the program on the page: "Quit" and the Up key stop
// it with status 0 and the page says so; other keys do nothing.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { usePage, waitUntil } from './session.mjs';

const served = usePage();

// Runs `body` on a page that has shown its starting picture.
function withPage(body) {
  return served.withPage({}, async (page) => {
    await page.watchFor('start');
    await body(page);
  });
}

// The program has ended with status 0: the page says so, nothing is drawn
// any more, and the menu no longer opens.
async function assertEnded(page) {
  await waitUntil(async () => (await page.status()).exitStatus !== null, 'the program to end');
  const status = await page.status();
  assert.equal(status.exitStatus, 0);
  assert.ok(status.shown);
  assert.match(status.text, /Quennic has ended/);

  const frame = await page.frame();
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.ok((await page.frame()).rgb.equals(frame.rgb), 'the picture still changes');

  await page.page.mouse.click(60, 60);
  assert.equal(await page.menu(), null, 'the menu opened after the end');
}

test('"Quit" and the Up key end the program with status 0', async () => {
  const ways = {
    '"Quit"': (page) => page.choose('Quit'),
    'Up': (page) => page.page.keyboard.press('ArrowUp'),
    'Up with the menu open': async (page) => {
      await page.openMenu(30, 30);
      await page.page.keyboard.press('ArrowUp');
    },
  };
  for (const [way, quit] of Object.entries(ways)) {
    await withPage(async (page) => {
      await quit(page);
      await assertEnded(page).catch((error) => {
        error.message = `${way}: ${error.message}`;
        throw error;
      });
      if (way.includes('menu open')) assert.equal(await page.menu(), null, 'the menu stayed open');
    });
  }
});

test('other keys change nothing, and Up still quits after them', async () => {
  const keys = ['ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End', 'Insert',
                'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12',
                'a', 'q', 'Space', 'Enter', 'Escape'];
  await withPage(async (page) => {
    for (const key of keys) await page.page.keyboard.press(key);
    await page.watchFor('start');
    assert.equal((await page.status()).shown, false, 'a key ended the program');
    await page.page.keyboard.press('ArrowUp');
    await assertEnded(page);
  });
});
