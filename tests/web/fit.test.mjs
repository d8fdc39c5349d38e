// fit.test.mjs - the page's fit of its canvas to the GL's limit, held to
// the same table as the desktop's window (tests/support/window_fit.txt).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const root = new URL('../../', import.meta.url);

// The library file as Emscripten reads it: one object of functions handed
// to mergeInto.
function pageLibrary() {
  const library = {};
  const source = readFileSync(new URL('web/fit_web.js', root), 'utf8');
  new Function('mergeInto', 'LibraryManager', source)(Object.assign, { library });
  return library;
}

test('the page scales its canvas down whole as the table says', () => {
  const fit = pageLibrary().$quennicFitToLimit;
  const rows = readFileSync(new URL('tests/support/window_fit.txt', root), 'utf8')
    .split('\n')
    .filter((line) => line.trim() && !line.trim().startsWith('#'))
    .map((line) => line.trim().split(/\s+/).map(Number));
  assert.ok(rows.length > 0);
  for (const [width, height, limitWidth, limitHeight, , , pageWidth, pageHeight] of rows) {
    assert.deepEqual(fit(width, height, limitWidth, limitHeight), { width: pageWidth, height: pageHeight },
                     `${width}x${height} within ${limitWidth}x${limitHeight}`);
  }
});

test('a page with no limit keeps its size', () => {
  assert.deepEqual(pageLibrary().$quennicFitToLimit(1280, 720, Infinity, Infinity), { width: 1280, height: 720 });
});
