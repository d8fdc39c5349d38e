// compression.mjs - how the page's files are compressed: gzip at level 9 and
// brotli at quality 11, both from node's zlib. The server sends these forms,
// and the benchmark of the page's sizes measures them.
import { constants } from 'node:zlib';

export const kGzipOptions = { level: 9 };

// Brotli's options for a body of `size` bytes.
export function brotliOptions(size) {
  return { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: size } };
}
