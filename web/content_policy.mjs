// content_policy.mjs - the page's content security policy: its own scripts
// and wasm, and its inline script and style blocks named by their hashes;
// nothing else. The build writes it into the page, and the server sends it
// as a header too.
import { createHash } from 'node:crypto';

function hashSource(text) {
  return `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
}

// The policy for the HTML text given. `meta` leaves out what a page's own
// <meta> cannot say (frame-ancestors), which only a header can.
export function contentSecurityPolicy(html, { meta = false } = {}) {
  const scripts = [];
  const styles = [];
  for (const [, attributes, text] of html.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/gi)) {
    if (!/\ssrc\s*=/i.test(attributes)) scripts.push(hashSource(text));
  }
  for (const [, text] of html.matchAll(/<style[^>]*>([\s\S]*?)<\/style>/gi)) styles.push(hashSource(text));
  return [
    "default-src 'none'",
    ["script-src 'self' 'wasm-unsafe-eval'", ...scripts].join(' '),
    styles.length ? `style-src ${styles.join(' ')}` : "style-src 'none'",
    "connect-src 'self'",
    "img-src 'self' data:",
    "manifest-src 'self'",
    "worker-src 'self'",
    "base-uri 'none'",
    "form-action 'none'",
    ...(meta ? [] : ["frame-ancestors 'none'"]),
  ].join('; ');
}
