// gl.test.mjs - the page's own GL draws the program's pictures exactly: a
// frame at the start, reversed, with culling off, and each again after the
// browser took the WebGL context away and gave it back, is the model's box
// at some pose with not one sample out of place; and nothing the page draws
// with writes to the console.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { fitFrame, unlessEngineHas, usePage } from './session.mjs';

const served = usePage();

test('frames at the start, reversed, with culling off and after a restore are the model\'s, sample for sample', async () => {
  const cases = [
    { choices: [], shows: 'start' },
    { choices: ['Reverse Culling'], shows: 'reversed' },
    { choices: ['Toggle Culling'], shows: 'culling-off' },
    { choices: ['Toggle Culling', 'Reverse Culling', 'Toggle Culling'], shows: 'reversed' },
  ];
  for (const { choices, shows } of cases) {
    await served.withPage({}, async (page) => {
      for (const entry of choices) await page.choose(entry);
      for (const when of ['before', 'after']) {
        if (when === 'after') {
          await page.loseContext();
          await page.restoreContext();
        }
        await page.watchFor(shows);
        const fit = fitFrame(await page.frame(), { exact: true });
        assert.equal(fit.mismatched[shows], 0, `${choices.join(', ') || 'no choice'}, ${when} a restore: ` +
                                               fit.describe);
      }
    });
  }
});

test('the page writes nothing to the console while it starts, draws, changes setting and comes back from a loss',
     { skip: unlessEngineHas('console') }, async () => {
  await served.withPage({}, async (page) => {
    await page.watchFor('start');
    await page.choose('Toggle Culling');
    await page.watchFor('culling-off');
    await page.loseContext();
    await page.restoreContext();
    await page.watchFor('culling-off');
    assert.deepEqual(await page.driver.consoleMessages(), []);
  });
});
