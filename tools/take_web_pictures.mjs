// take_web_pictures.mjs - takes the pictures of the web page for docs/web.md
// in Chromium: the box at a phone's size, and the menu open on it.
//
//   DISPLAY=... node tools/take_web_pictures.mjs WEB_DIRECTORY OUTPUT_DIRECTORY
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { launchEngine } from '../tests/web/engines.mjs';
import { WebPage, startServer } from '../tests/web/session.mjs';

const kViewport = { width: 360, height: 640 };
// A pose that shows three faces of the box at once.
const kPose = 100;

const [webDirectory, outputDirectory] = process.argv.slice(2);
const server = await startServer(webDirectory);
// A headless screenshot leaves a canvas that is not being redrawn blank
// behind an open menu, so the browser runs in a window, on the display
// that take-web-pictures.sh starts.
const browser = await launchEngine('chromium', { headless: false });
try {
  // On a paused clock, frame n + 1 shows pose n.
  const page = await WebPage.open(browser, server.url, { viewport: kViewport, pausedClock: true });
  await page.driver.playwright.clock.runFor(16 * (kPose + 1));
  await writeFile(join(outputDirectory, 'web.png'), await page.driver.screenshot());
  await page.openMenu(100, 380);
  await writeFile(join(outputDirectory, 'web-menu.png'), await page.driver.screenshot());
} finally {
  await browser.close();
  server.stop();
}
