#!/usr/bin/env node
// stage_page.mjs - makes the page as it is served from what Emscripten
// linked: the script and wasm named after their content (index.<hash>.js,
// index.<hash>.wasm), so that a page can only ever load the files of its
// own build; the page naming that script, with its content security policy
// in a <meta> so that any host serving it sends it; the app's files; and
// the service worker, which keeps exactly these files.
//
//   node web/stage_page.mjs LINKED PAGE SW_TEMPLATE [APP_FILE]...
//
// LINKED holds index.html, index.js and index.wasm as linked; PAGE gets
// the page, losing the hashed files of any earlier build in it.
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { contentSecurityPolicy } from './content_policy.mjs';

// Files of earlier builds: named by content, or as linked before staging.
const kEarlier = /^index(\.[0-9a-f]{16})?\.(js|wasm)$/;

function contentHash(data) {
  return createHash('sha256').update(data).digest('hex').slice(0, 16);
}

// `text` with the one `from` in it replaced by `to`; it is an error for
// `from` to be missing or there more than once.
function replaceOnce(text, from, to, where) {
  const at = text.indexOf(from);
  if (at < 0 || text.indexOf(from, at + 1) >= 0) throw new Error(`${where}: expected one ${from}`);
  return text.slice(0, at) + to + text.slice(at + from.length);
}

// Stages the page and resolves to the names it gave the script and wasm.
export function stagePage({ linked, page, template, appFiles = [] }) {
  const wasm = readFileSync(join(linked, 'index.wasm'));
  const wasmName = `index.${contentHash(wasm)}.wasm`;
  const script = replaceOnce(readFileSync(join(linked, 'index.js'), 'utf8'),
                             '"index.wasm"', `"${wasmName}"`, 'index.js');
  const scriptName = `index.${contentHash(script)}.js`;
  let html = replaceOnce(readFileSync(join(linked, 'index.html'), 'utf8'),
                         'src="index.js"', `src="${scriptName}"`, 'index.html');
  html = replaceOnce(html, "fetch('index.wasm'", `fetch('${wasmName}'`, 'index.html');
  const policy = contentSecurityPolicy(html, { meta: true });
  // The script and the wasm are asked for together as soon as the page's
  // head is seen, rather than the wasm once the script has come and run;
  // the page's own fetch of the wasm then takes this download.
  html = replaceOnce(html, '<meta charset="utf-8">',
                     `<meta charset="utf-8">\n<meta http-equiv="Content-Security-Policy" content="${policy}">\n` +
                     `<link rel="preload" href="${scriptName}" as="script">\n` +
                     `<link rel="preload" href="${wasmName}" as="fetch">`,
                     'index.html');

  mkdirSync(page, { recursive: true });
  for (const name of readdirSync(page)) {
    if (kEarlier.test(name)) rmSync(join(page, name));
  }
  writeFileSync(join(page, wasmName), wasm);
  writeFileSync(join(page, scriptName), script);
  writeFileSync(join(page, 'index.html'), html);
  for (const file of appFiles) copyFileSync(file, join(page, basename(file)));

  // The worker keeps these, in a cache named after all of them.
  const files = ['index.html', scriptName, wasmName, ...appFiles.map((file) => basename(file))];
  const build = contentHash(files.map((name) => `${contentHash(readFileSync(join(page, name)))} ${name}\n`).join(''));
  const worker = readFileSync(template, 'utf8')
    .replaceAll('@QUENNIC_BUILD_HASH@', build)
    .replaceAll('@QUENNIC_SCRIPT@', scriptName)
    .replaceAll('@QUENNIC_CACHED_FILES@', files.map((name) => `'${name}'`).join(', '));
  writeFileSync(join(page, 'sw.js'), worker);
  return { scriptName, wasmName, build };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [linked, page, template, ...appFiles] = process.argv.slice(2);
  if (!template) {
    console.error('usage: node web/stage_page.mjs LINKED PAGE SW_TEMPLATE [APP_FILE]...');
    process.exit(2);
  }
  stagePage({ linked, page, template, appFiles });
}
