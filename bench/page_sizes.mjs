#!/usr/bin/env node
// page_sizes.mjs - what a browser downloads of the built page: each file as
// it is and in the two compressed forms web/serve.mjs sends (as
// web/compression.mjs makes them), as a Markdown table.
//
//   node bench/page_sizes.mjs [--write FILE | --check FILE] DIRECTORY
//
// With --write, the table replaces the one between FILE's page-sizes
// markers (docs/benchmarks.md has them); with --check, the run fails if
// FILE's table gives other sizes than DIRECTORY has of the files the
// project writes itself. The page, the script and the wasm are Emscripten's
// output (the page from web/shell.html), whose size changes from one of its
// releases to the next, and the compressed sizes may differ a little from
// one release of node's zlib to another: the table gives them with the
// versions it was measured with, and --check only asks that it has them.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { arch, cpus } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, gzipSync } from 'node:zlib';

import { brotliOptions, kGzipOptions } from '../web/compression.mjs';

const kBegin = '<!-- page-sizes: written by node bench/page_sizes.mjs --write -->';
const kEnd = '<!-- /page-sizes -->';
const kUsage = 'usage: node bench/page_sizes.mjs [--write FILE | --check FILE] DIRECTORY';

const argv = process.argv.slice(2);
let mode = 'print';
let file = null;
if (argv[0] === '--write' || argv[0] === '--check') {
  mode = argv.shift().slice(2);
  file = argv.shift();
}
if (argv.length !== 1 || (mode !== 'print' && !file)) {
  console.error(kUsage);
  process.exit(2);
}
const directory = argv[0];

const number = (n) => n.toLocaleString('en-US');

// The files in the order the table gives them; the icons as one row.
const names = readdirSync(directory).sort();
const rows = [];
const row = (label, bodies, compress) => {
  const bytes = bodies.reduce((sum, body) => sum + body.length, 0);
  if (!compress) return { label, bytes, gzip: null, brotli: null };
  const gzip = bodies.reduce((sum, body) => sum + gzipSync(body, kGzipOptions).length, 0);
  const brotli = bodies.reduce((sum, body) => sum + brotliCompressSync(body, brotliOptions(body.length)).length, 0);
  return { label, bytes, gzip, brotli };
};
const read = (name) => readFileSync(join(directory, name));
const page = [];
for (const [label, test] of [['`index.html`', (n) => n === 'index.html'],
                             ['`index.<hash>.js`', (n) => /^index\.[0-9a-f]+\.js$/.test(n)],
                             ['`index.<hash>.wasm`', (n) => /^index\.[0-9a-f]+\.wasm$/.test(n)]]) {
  const found = names.filter(test);
  if (found.length !== 1) {
    console.error(`page_sizes: ${directory} has ${found.length} files for ${label}; build the page first`);
    process.exit(1);
  }
  const entry = { ...row(label, [read(found[0])], true), compiled: true };
  rows.push(entry);
  page.push(entry);
}
rows.push(row('`sw.js`', [read('sw.js')], true));
rows.push(row('`manifest.webmanifest`', [read('manifest.webmanifest')], true));
const icons = names.filter((n) => n.endsWith('.png'));
rows.push(row(`${icons.length === 3 ? 'three' : icons.length} icons`, icons.map(read), false));

const pageBytes = page.reduce((sum, entry) => sum + entry.bytes, 0);
const pageBrotli = page.reduce((sum, entry) => sum + entry.brotli, 0);
const day = new Date().toISOString().slice(0, 10);
// The Emscripten on PATH, which emcmake builds with: "emcc (...) 3.1.6".
let emscripten = 'an unknown Emscripten';
try {
  const said = execFileSync('emcc', ['--version'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  emscripten = `Emscripten ${said.match(/\) ([0-9][^ ]*)/)?.[1] ?? 'of an unknown version'}`;
} catch {
  // Measured without emcc on PATH: the version goes unsaid.
}
const table = [
  `Measured ${day} on ${cpus()[0]?.model.trim() ?? 'an unknown CPU'} (${arch()}), node ${process.versions.node}, ` +
    `${emscripten}:`,
  '',
  '| file | bytes | gzip | brotli |',
  '|---|---|---|---|',
  ...rows.map(({ label, bytes, gzip, brotli }) => gzip === null
    ? `| ${label} | ${number(bytes)} | (PNG, sent as they are) | |`
    : `| ${label} | ${number(bytes)} | ${number(gzip)} | ${number(brotli)} |`),
  '',
  `The page itself (HTML, JavaScript and wasm) is ${number(pageBytes)} bytes, ${number(pageBrotli)} with brotli.`,
].join('\n');

if (mode === 'print') {
  console.log(table);
  process.exit(0);
}
const text = readFileSync(file, 'utf8');
const begin = text.indexOf(kBegin);
const end = text.indexOf(kEnd);
if (begin < 0 || end < begin) {
  console.error(`page_sizes: ${file} has no table between "${kBegin}" and "${kEnd}"`);
  process.exit(1);
}
if (mode === 'write') {
  writeFileSync(file, `${text.slice(0, begin + kBegin.length)}\n${table}\n${text.slice(end)}`);
  process.exit(0);
}
// --check: the size of each file the project writes, as the table gives
// it, and a size for each that Emscripten compiles.
const documented = new Map();
for (const line of text.slice(begin, end).split('\n')) {
  const cells = line.split('|').map((cell) => cell.trim());
  if (cells.length > 3 && /^[\d,]+$/.test(cells[2])) documented.set(cells[1], cells[2]);
}
const wrong = rows.filter(({ label, bytes, compiled }) =>
  compiled ? !documented.has(label) : documented.get(label) !== number(bytes));
for (const { label, bytes } of wrong) {
  console.error(`page_sizes: ${file} gives ${label} as ${documented.get(label) ?? 'nothing'} bytes; ` +
                `the build has ${number(bytes)}`);
}
if (wrong.length > 0) {
  console.error(`page_sizes: run node bench/page_sizes.mjs --write ${file} ${directory}`);
  process.exit(1);
}
console.log(`page_sizes: ${file} gives the size of every file of the page`);
