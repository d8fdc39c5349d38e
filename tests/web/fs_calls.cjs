// fs_calls.cjs - loaded into a server with node's --require: appends a line
// naming each call it makes of node:fs and node:fs/promises to the file
// QUENNIC_FS_CALLS names, so that a test can tell which requests reached
// the file system.
const fs = require('node:fs');
const { syncBuiltinESMExports } = require('node:module');

const log = process.env.QUENNIC_FS_CALLS;
const append = fs.appendFileSync;
let logging = false;
for (const [object, prefix] of [[fs, 'fs.'], [fs.promises, 'fs/promises.']]) {
  for (const [name, call] of Object.entries(object)) {
    if (typeof call !== 'function' || /^[A-Z]/.test(name)) continue;
    object[name] = function (...args) {
      if (!logging) {
        logging = true;
        try {
          append(log, `${prefix}${name} ${typeof args[0] === 'string' ? args[0] : ''}\n`);
        } finally {
          logging = false;
        }
      }
      return call.apply(this, args);
    };
  }
}
// Imports of node:fs and node:fs/promises see the calls above too.
syncBuiltinESMExports();
