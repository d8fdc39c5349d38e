// access.test.mjs - the page as assistive technology meets it: axe-core's
// audit with the menu closed and open, every choice read out as what it
// changed, a screen reader's activation (a click no press made) opening the
// menu and choosing, the accessibility tree the browser gives a screen
// reader, the focused entry under forced colours, and after the end a page
// that no longer offers the menu but a button that starts the program again.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { launchEngine } from './engines.mjs';
import { WebPage, kEngine, kEntries, startServer, unlessEngineHas, usePage, waitUntil } from './session.mjs';

const served = usePage();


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
  await served.withStartedPage({}, async (page) => {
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

test('every choice is read out as what it changed, from the mouse and from the keyboard', async () => {
  // Each line differs from the one before, so that a screen reader reads
  // every one: the winding reversed while culling is off too.
  const steps = [
    ['Toggle Culling', 'Culling off'],
    ['Reverse Culling', 'Clockwise faces in front, culling still off'],
    ['Reverse Culling', 'Counter-clockwise faces in front, culling still off'],
    ['Reverse Culling', 'Clockwise faces in front, culling still off'],
    ['Toggle Culling', 'Culling on, clockwise faces in front'],
    ['Reverse Culling', 'Culling on, counter-clockwise faces in front'],
  ];
  await served.withStartedPage({}, async (page) => {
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

test('a click that no press made, as a screen reader\'s activation sends, opens the menu and chooses an entry',
     async () => {
  await served.withStartedPage({}, async (page) => {
    await page.driver.evaluate(() => document.getElementById('canvas').click());
    assert.notEqual(await page.menu(), null, 'the canvas\'s click opened no menu');
    assert.equal(await page.focusedEntry(), kEntries[0]);
    assert.equal(await page.driver.evaluate(() => document.getElementById('canvas').getAttribute('aria-expanded')),
                 'true');
    await page.driver.evaluate(() => document.querySelectorAll('[role=menuitem]')[1].click());
    assert.equal(await page.menu(), null, 'the entry\'s click left the menu open');
    assert.deepEqual(await spoken(page), ['Culling on, clockwise faces in front']);
    await page.watchFor('reversed');
  });
});

// The page's accessibility tree as Chromium gives it to a screen reader:
// each node that is not ignored, as { role, name, focused, expanded,
// hasPopup, live }.
async function accessibilityTree(page) {
  const session = await page.driver.cdp();
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  const property = (node, name) => node.properties?.find((p) => p.name === name)?.value.value;
  return nodes.filter((node) => !node.ignored).map((node) => ({
    role: node.role?.value,
    name: node.name?.value ?? '',
    focused: property(node, 'focused') === true,
    expanded: property(node, 'expanded'),
    hasPopup: property(node, 'hasPopup'),
    live: property(node, 'live'),
  }));
}

test('a screen reader, through Chromium\'s accessibility tree, finds the menu button, the focused entry through a size change, and the announcement',
     { skip: unlessEngineHas('cdp') }, async () => {
  await served.withPage({ viewport: { width: 360, height: 640 } }, async (page) => {
    await page.watchFor('start');
    const button = (tree) => tree.find((node) => node.role === 'button' && node.name.startsWith('Quennic'));
    let tree = await accessibilityTree(page);
    assert.deepEqual(button(tree), { role: 'button', name: 'Quennic: a box, open at the top, spinning, with a menu of its settings',
                                     focused: false, expanded: false, hasPopup: 'menu', live: undefined });
    await page.key('Enter');
    await waitUntil(async () => (await page.menu()) !== null, 'Enter to open the menu');
    await page.key('ArrowDown');
    for (const size of [null, { width: 640, height: 360 }]) {
      if (size) await page.driver.resize(size.width, size.height);
      tree = await accessibilityTree(page);
      const where = size ? 'after the phone is turned' : 'once opened';
      assert.equal(button(tree).expanded, true, where);
      assert.deepEqual(tree.filter((node) => node.role === 'menu').map((node) => node.name), ['Quennic'], where);
      assert.deepEqual(tree.filter((node) => node.role === 'menuitem').map((node) => [node.name, node.focused]),
                       kEntries.map((entry) => [entry, entry === 'Reverse Culling']), where);
    }
    await page.key('Enter');
    await waitUntil(async () => (await page.menu()) === null, 'Enter to choose');
    tree = await accessibilityTree(page);
    assert.deepEqual(tree.filter((node) => node.live === 'polite').map((node) => node.name || node.role),
                     ['paragraph'], 'the live region');
    const spokenNodes = tree.filter((node) => node.name === 'Culling on, clockwise faces in front');
    assert.ok(spokenNodes.length > 0, `the announcement is not in the tree: ${JSON.stringify(tree)}`);
  });
});

// The relative luminance of an sRGB colour, and the contrast of two.
function luminance([r, g, b]) {
  const linear = (c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
  return 0.2126 * linear(r / 255) + 0.7152 * linear(g / 255) + 0.0722 * linear(b / 255);
}

function contrast(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

test('under forced colours the focused entry stands out from the others by at least 3:1',
     { skip: unlessEngineHas('forced-colors') }, async () => {
  const server = await startServer(process.env.QUENNIC_WEB_DIR);
  const engine = await launchEngine(kEngine, { forcedColors: true });
  try {
    const page = await WebPage.open(engine, server.url, { viewport: { width: 320, height: 320 } });
    try {
      assert.equal(await page.driver.evaluate(() => matchMedia('(forced-colors: active)').matches), true);
      await page.key('Enter');
      await waitUntil(async () => (await page.menu()) !== null, 'Enter to open the menu');
      const spots = await page.driver.evaluate(() => [...document.querySelectorAll('[role=menuitem]')].map((item) => {
        const box = item.getBoundingClientRect();
        // Just inside its edge, and in its padding beside the text.
        return [[box.left + 1, box.top + 1], [box.left + 4, box.top + box.height / 2]];
      }));
      const frame = await page.frame();
      const colourAt = ([x, y]) => {
        const i = (Math.floor(y) * frame.width + Math.floor(x)) * 3;
        return [frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2]];
      };
      const best = Math.max(...spots[0].map((spot, i) => contrast(colourAt(spot), colourAt(spots[1][i]))));
      const colours = spots.slice(0, 2).map((item) => item.map(colourAt));
      assert.ok(best >= 3, `the focused entry against the next: ${best.toFixed(2)}:1 (${JSON.stringify(colours)})`);
    } finally {
      await page.close();
    }
  } finally {
    await engine.close();
    server.stop();
  }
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
      return await page.driver.evaluate(() => Boolean(window.Module?.calledRun) &&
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
    await served.withStartedPage({ touch: start === 'tap' }, async (page) => {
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
