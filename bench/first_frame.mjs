// first_frame.mjs - a copy of the built page whose first script notes when
// the first frame clears the canvas (window.quennicFirstFrame, in ms since
// the page's navigation began); the program itself is unchanged. The
// server sends a content security policy made from the copy's own page, so
// the script runs.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const kFirstFrameProbe = `<script>
  window.quennicFirstFrame = null;
  (function() {
    var clear = WebGLRenderingContext.prototype.clear;
    WebGLRenderingContext.prototype.clear = function(mask) {
      if (window.quennicFirstFrame === null) window.quennicFirstFrame = performance.now();
      return clear.call(this, mask);
    };
  })();
</script>`;

// Copies the page in `directory`; resolves to { directory, remove }.
export function probedCopy(directory) {
  const copy = mkdtempSync(join(tmpdir(), 'quennic-bench-page-'));
  cpSync(directory, copy, { recursive: true });
  const index = join(copy, 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace('<head>', `<head>\n${kFirstFrameProbe}`));
  return { directory: copy, remove: () => rmSync(copy, { recursive: true, force: true }) };
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
