// access.test.mjs - the page as assistive technology meets it: axe-core's
// audit with the menu closed and open, each choice read out in the words of
// the README, and after the end a page that no longer offers the menu but a
// button that starts the program again.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { kEntries, unlessEngineHas, usePage, waitUntil } from './session.mjs';

const served = usePage();

// Runs `body` on a page that has shown its starting picture.
function withPage(options, body) {
  return served.withPage(options, async (page) => {
    await page.watchFor('start');
    await body(page);
  });
}

// axe-core's own script, run in the page as a function of the driver's, which
// the page's content security policy does not apply to.
const kAxeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const loadAxe = new Function(`${kAxeSource}\nreturn typeof window.axe;`);

// The rules axe-core breaks and the ones it could not decide, each with the
// elements it names.
async function audit(page) {
  assert.equal(await page.driver.evaluate(loadAxe), 'object', 'axe-core did not load');
  return page.driver.evaluate(async () => {
    const results = await window.axe.run(document, { resultTypes: ['violations', 'incomplete'] });
    const named = (rules) => rules.map((rule) => `${rule.id}: ${rule.nodes.map((node) => node.target).join(', ')}`);
    return { violations: named(results.violations), incomplete: named(results.incomplete) };
  });
}

test('axe-core finds nothing to fault or to review, with the menu closed and open', async () => {
  await withPage({}, async (page) => {
    assert.deepEqual(await audit(page), { violations: [], incomplete: [] }, 'menu closed');
    await page.openMenu(40, 60);
    assert.deepEqual(await audit(page), { violations: [], incomplete: [] }, 'menu open');
  });
});

// What the polite live region says, and whether it is one.
function spoken(page) {
  return page.driver.evaluate(() => {
    const regions = [...document.querySelectorAll('[aria-live=polite]')].filter((element) => element.textContent);
    return regions.map((element) => element.textContent);
  });
}

test('each choice is read out as the setting it leaves, from the mouse and from the keyboard', async () => {
  const steps = [
    ['Toggle Culling', 'Culling off'],
    ['Reverse Culling', 'Culling off'],
    ['Toggle Culling', 'Culling on, clockwise faces in front'],
    ['Reverse Culling', 'Culling on, counter-clockwise faces in front'],
  ];
  await withPage({}, async (page) => {
    assert.deepEqual(await spoken(page), [], 'something was read out before any choice');
    for (const [index, [entry, words]] of steps.entries()) {
      if (index % 2 === 0) {
        await page.choose(entry);
      } else {
        await page.key('Enter');
        await waitUntil(async () => (await page.menu()) !== null, 'Enter to open the menu');
        for (let i = 0; i < kEntries.indexOf(entry); ++i) await page.key('ArrowDown');
        await page.key('Enter');
      }
      assert.deepEqual(await spoken(page), [words], `after ${entry}`);
    }
    await page.watchFor('start');
  });
});

// The program has ended: the canvas no longer says it is a button with a
// menu, and the page offers "Start again".
async function assertEndedWithRestart(page) {
  await waitUntil(async () => (await page.status()).exitStatus !== null, 'the program to end');
  const state = await page.driver.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const button = [...document.querySelectorAll('button')].find((element) => !element.hidden);
    return {
      canvas: ['role', 'tabindex', 'aria-haspopup', 'aria-expanded', 'aria-controls']
        .filter((name) => canvas.hasAttribute(name)),
      status: document.getElementById('status').textContent,
      button: button?.textContent ?? null,
    };
  });
  assert.deepEqual(state, { canvas: [], status: 'Quennic has ended.', button: 'Start again' });
}

// The button's place on the page, in CSS pixels.
function restartButton(page) {
  return page.driver.evaluate(() => {
    const box = document.getElementById('restart').getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  });
}

// A fresh page: the program running again, without the end's status.
async function assertStartedAgain(page, where) {
  await waitUntil(async () => {
    try {
      return await page.driver.evaluate(() => window.Module?.calledRun === true &&
                                              document.getElementById('status').dataset.exitStatus === undefined);
    } catch {
      return false; // between the two pages
    }
  }, `${where}: the program to start again`);
  await page.watchFor('start');
  assert.equal((await page.status()).shown, false, where);
}

test('after the end "Start again" takes focus and starts the program afresh, by key, click or tap', async () => {
  const ways = [
    // Space chose "Quit"; its release must not press the button as well.
    { end: ['Enter', 'End', 'Space'], start: 'key' },
    { end: ['ArrowUp'], start: 'click' },
    { end: ['Enter', 'End', 'Enter'], start: 'tap' },
  ].filter(({ start }) => start !== 'tap' || !unlessEngineHas('touch'));
  for (const { end, start } of ways) {
    await withPage({ touch: start === 'tap' }, async (page) => {
      const where = `ended with ${end.join(', ')}, started by ${start}`;
      for (const key of end) await page.key(key);
      await assertEndedWithRestart(page);
      await waitUntil(() => page.driver.evaluate(() => document.activeElement.id === 'restart'),
                      `${where}: the button to take focus`);
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal((await page.status()).exitStatus, 0, `${where}: the page started again by itself`);
      if (start === 'key') {
        await page.key('Enter');
      } else {
        const { x, y } = await restartButton(page);
        await page.driver.press(x, y, { tap: start === 'tap' });
      }
      await assertStartedAgain(page, where);
    });
  }
});
