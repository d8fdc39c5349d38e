// context.test.mjs - the browser takes the page's WebGL context away (as
// phones do to a tab in the background) and gives it back: the page draws
// again in the setting it had, goes on spinning and answers the menu; while
// it is lost nothing fails, and if it stays lost the page says so and offers
// to start again.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { usePage, waitUntil } from './session.mjs';

const served = usePage();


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
    await served.withStartedPage({ running: true }, async (page) => {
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
  await served.withStartedPage({ running: true }, async (page) => {
    await page.loseContext();
    await page.choose('Reverse Culling');
    await page.restoreContext();
    await page.watchFor('reversed');
  });
});

test('a choice made while the context is lost is read out, and the next one as what it changed', async () => {
  await served.withStartedPage({ running: true }, async (page) => {
    const spoken = () => page.driver.evaluate(() => document.getElementById('setting').textContent);
    await page.choose('Toggle Culling');
    assert.equal(await spoken(), 'Culling off');
    await page.loseContext();
    await page.choose('Reverse Culling');
    assert.equal(await spoken(), 'Clockwise faces in front, culling still off');
    await page.restoreContext();
    await page.choose('Reverse Culling');
    assert.equal(await spoken(), 'Counter-clockwise faces in front, culling still off');
  });
});

// Whether the page offers "Start again".
function restartShown(page) {
  return page.driver.evaluate(() => !document.getElementById('restart').hidden);
}

test('a context that stays lost is reported on the page with "Start again", and both go once it is back', async () => {
  await served.withStartedPage({ running: true }, async (page) => {
    assert.equal(await restartShown(page), false);
    await page.loseContext();
    await waitUntil(async () => (await page.status()).shown, 'the page to say the context is lost');
    assert.match((await page.status()).text, /taken away the WebGL/);
    // An app opened from the home screen has no reload button of its own.
    assert.equal(await restartShown(page), true, 'no "Start again" while the context is lost');
    await page.restoreContext();
    await waitUntil(async () => !(await page.status()).shown, 'the report to go');
    assert.equal(await restartShown(page), false, '"Start again" after the context came back');
    await page.watchFor('start');
  });
});

test('"Start again" while the context stays lost starts the program afresh', async () => {
  await served.withStartedPage({ running: true }, async (page) => {
    await page.loseContext();
    await waitUntil(() => restartShown(page), '"Start again" to show');
    await page.driver.evaluate(() => document.getElementById('restart').click());
    await waitUntil(async () => {
      try {
        return await page.driver.evaluate(() => Boolean(window.Module?.calledRun) && !window.Module.ctx.isContextLost() &&
                                                document.getElementById('restart').hidden);
      } catch {
        return false; // between the two pages
      }
    }, 'the program to start again');
    await page.watchFor('start');
  });
});
