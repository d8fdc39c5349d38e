// load_thread.mjs - one thread of serve_load.mjs's load: keep-alive
// connections to a server on 127.0.0.1, each sending a request, reading its
// whole answer and sending the next, until a given time. Hands back a count
// of the answers' latencies in buckets, the bytes of their bodies and the
// errors: any answer but a 200, and a connection lost in an answer.
import { connect } from 'node:net';
import { parentPort, workerData } from 'node:worker_threads';

export const kBucketMs = 0.05;
export const kBuckets = 200000; // up to 10 s

// One connection; a connection the server closes between answers (nginx's
// keepalive_requests) is opened again. `end` is a wall-clock time, since
// each thread's performance.now() has an origin of its own.
function loadConnection(port, request, end, counts) {
  return new Promise((resolve) => {
    let socket;
    let pending = null; // the answer's header so far, while it comes in pieces
    let remaining = -1; // bytes of body still to come; -1 while in the header
    let status = 0;
    let size = 0;
    let started = 0;
    const send = () => {
      if (Date.now() >= end) {
        socket.destroy();
        resolve();
        return;
      }
      remaining = -1;
      started = performance.now();
      socket.write(request);
    };
    const open = () => {
      let failed = false;
      socket = connect(port, '127.0.0.1', send);
      socket.setNoDelay(true);
      socket.on('data', (chunk) => {
        if (remaining < 0) {
          const data = pending === null ? chunk : Buffer.concat([pending, chunk]);
          const headerEnd = data.indexOf('\r\n\r\n');
          pending = headerEnd < 0 ? data : null;
          if (headerEnd < 0) return;
          const head = data.toString('latin1', 0, headerEnd);
          status = Number(head.slice(9, 12));
          size = Number(/\r\ncontent-length:\s*(\d+)/i.exec(head)?.[1] ?? 0);
          remaining = size - (data.length - headerEnd - 4);
        } else {
          remaining -= chunk.length;
        }
        if (remaining > 0) return;
        if (status === 200) {
          ++counts.buckets[Math.min(kBuckets - 1, Math.floor((performance.now() - started) / kBucketMs))];
          counts.bytes += size;
        } else {
          ++counts.errors;
        }
        send();
      });
      socket.on('error', () => { failed = true; });
      socket.on('close', () => {
        if (Date.now() >= end) {
          resolve();
          return;
        }
        if (failed || remaining >= 0 || pending !== null) ++counts.errors;
        pending = null;
        open();
      });
    };
    open();
  });
}

if (parentPort !== null) {
  const { port, request, end, connections } = workerData;
  const counts = { buckets: new Uint32Array(kBuckets), bytes: 0, errors: 0 };
  await Promise.all(Array.from({ length: connections }, () => loadConnection(port, request, end, counts)));
  parentPort.postMessage(counts);
}
