// quit.test.mjs - ending the program on the page: "Quit" and the Up key stop
// it with status 0 and the page says so; other keys do nothing, and Up does
// not quit while the menu is open.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { usePage, waitUntil } from './session.mjs';

const served = usePage();


// The program has ended with status 0: the page says so, nothing is drawn
// any more, and the menu no longer opens.
async function assertEnded(page) {
  await waitUntil(async () => (await page.status()).exitStatus !== null, 'the program to end');
  const status = await page.status();
  assert.equal(status.exitStatus, 0);
  assert.ok(status.shown);
  assert.match(status.text, /Quennic has ended/);

  // WebKit shows the last frame for a moment, then a cleared canvas; after
  // that nothing changes.
  let frame = await page.frame();
  await waitUntil(async () => {
    await new Promise((resolve) => setTimeout(resolve, 200));
    const next = await page.frame();
    const same = next.rgb.equals(frame.rgb);
    frame = next;
    return same;
  }, 'the picture to stop changing');
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.ok((await page.frame()).rgb.equals(frame.rgb), 'the picture still changes');

  await page.driver.press(60, 60);
  assert.equal(await page.menu(), null, 'the menu opened after the end');
}

test('"Quit" and the Up key end the program with status 0', async () => {
  const ways = {
    '"Quit"': (page) => page.choose('Quit'),
    'Up': (page) => page.key('ArrowUp'),
    'Up after the menu was closed with Escape': async (page) => {
      await page.openMenu(30, 30);
      await page.key('ArrowUp');
      await page.key('Escape');
      await page.key('ArrowUp');
    },
  };
  for (const [way, quit] of Object.entries(ways)) {
    await served.withStartedPage({}, async (page) => {
      await quit(page);
      await assertEnded(page).catch((error) => {
        error.message = `${way}: ${error.message}`;
        throw error;
      });
    });
  }
});

test('while the menu is open, Up moves within it and does not quit', async () => {
  await served.withStartedPage({}, async (page) => {
    await page.openMenu(30, 30);
    for (let i = 0; i < 4; ++i) await page.key('ArrowUp');
    assert.notEqual(await page.menu(), null, 'the menu closed');
    await page.key('Escape');
    await page.watchFor('start');
    assert.equal((await page.status()).shown, false, 'Up ended the program with the menu open');
  });
});

test('other keys change nothing, and Up still quits after them', async () => {
  // Enter, Space, the context-menu key and Shift+F10 open the menu (see
  // keyboard.test.mjs); F5 reloads and F11 goes full screen in a browser.
  const keys = ['ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End', 'Insert',
                'F1', 'F2', 'F3', 'F4', 'F6', 'F7', 'F8', 'F9', 'F10', 'F12', 'a', 'q', 'Escape'];
  await served.withStartedPage({}, async (page) => {
    for (const key of keys) await page.key(key);
    await page.watchFor('start');
    assert.equal((await page.status()).shown, false, 'a key ended the program');
    assert.equal(await page.menu(), null, 'a key opened the menu');
    await page.key('ArrowUp');
    await assertEnded(page);
  });
});
