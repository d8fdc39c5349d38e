// context.test.mjs - the browser takes the page's WebGL context away (as
// phones do to a tab in the background) and gives it back: the page draws
// again in the setting it had, goes on spinning and answers the menu; while
// it is lost nothing fails, and if it stays lost the page says so.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { usePage, waitUntil } from './session.mjs';

const served = usePage();

// Runs `body` on a page that has shown its starting picture, and checks
// that the program is still running afterwards.
function withPage(body) {
  return served.withPage({}, async (page) => {
    await page.watchFor('start');
    await body(page);
    assert.equal((await page.status()).exitStatus, null, 'the program ended');
  });
}

const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

test('after a lost context comes back the page draws the setting it had, and the menu works as before', async () => {
  // The choices before the loss, what they show, then a choice after the
  // restore and what that shows.
  const cases = [
    { before: [], shows: 'start', after: 'Reverse Culling', then: 'reversed' },
    { before: ['Reverse Culling'], shows: 'reversed', after: 'Toggle Culling', then: 'culling-off' },
    { before: ['Toggle Culling'], shows: 'culling-off', after: 'Toggle Culling', then: 'start' },
    { before: ['Toggle Culling', 'Reverse Culling'], shows: 'culling-off', after: 'Toggle Culling',
      then: 'reversed' },
  ];
  for (const { before, shows, after, then } of cases) {
    await withPage(async (page) => {
      for (const entry of before) await page.choose(entry);
      await page.watchFor(shows);
      await page.loseContext();
      await pause(300);
      await page.restoreContext();
      await page.watchFor(shows);
      await page.choose(after);
      await page.watchFor(then);
    });
  }
});

test('a choice made while the context is lost shows once it is back', async () => {
  await withPage(async (page) => {
    await page.loseContext();
    await page.choose('Reverse Culling');
    await page.restoreContext();
    await page.watchFor('reversed');
  });
});

test('a context that stays lost is reported on the page, and the report goes once it is back', async () => {
  await withPage(async (page) => {
    await page.loseContext();
    await waitUntil(async () => (await page.status()).shown, 'the page to say the context is lost');
    assert.match((await page.status()).text, /taken away the WebGL/);
    await page.restoreContext();
    await waitUntil(async () => !(await page.status()).shown, 'the report to go');
    await page.watchFor('start');
  });
});
