// slow_link.mjs - a TCP proxy on 127.0.0.1 that passes a server's traffic
// on as a slow network link would: each way delayed by half the round trip
// and sent no faster than the link's rate, one link shared by all of a
// client's connections, and a new connection's first bytes held for the
// round trip its handshake would take. Everything the browser fetches
// through it is slowed, a service worker's fetches too.
import { connect, createServer } from 'node:net';

// The most sent at once on the link, so that connections share it as
// packets do rather than a whole answer at a time.
const kSlice = 1460;

// One direction of the link: bytes leave no faster than `bitsPerSecond`,
// in order, and arrive `delayMs` after they leave.
class Direction {
  constructor(bitsPerSecond, delayMs) {
    this.msPerByte = 8000 / bitsPerSecond;
    this.delayMs = delayMs;
    this.freeAt = 0; // when the link has sent all it was given
  }

  // Sends `data` to `socket`, not before `notBefore`.
  send(socket, data, notBefore = 0) {
    for (let at = 0; at < data.length; at += kSlice) {
      const slice = data.subarray(at, Math.min(data.length, at + kSlice));
      this.freeAt = Math.max(performance.now(), this.freeAt, notBefore) + slice.length * this.msPerByte;
      const arrival = this.freeAt + this.delayMs;
      setTimeout(() => { if (!socket.destroyed) socket.write(slice); }, arrival - performance.now());
    }
    return this.freeAt + this.delayMs;
  }
}

// Starts the proxy in front of the server on `targetPort`; resolves to
// { port, close }.
export function startSlowLink(targetPort, { roundTripMs, downBitsPerSecond, upBitsPerSecond }) {
  const down = new Direction(downBitsPerSecond, roundTripMs / 2);
  const up = new Direction(upBitsPerSecond, roundTripMs / 2);
  const sockets = new Set();
  const proxy = createServer((client) => {
    // The client could send once its SYN had gone out and the SYN-ACK come back.
    const open = performance.now() + roundTripMs;
    const server = connect(targetPort, '127.0.0.1');
    let lastArrival = 0;
    for (const socket of [client, server]) {
      sockets.add(socket);
      socket.setNoDelay(true);
      socket.on('error', () => {});
      socket.on('close', () => sockets.delete(socket));
    }
    client.on('data', (data) => { lastArrival = up.send(server, data, open); });
    server.on('data', (data) => { lastArrival = down.send(client, data); });
    // A close, too, goes after what was sent before it.
    const endAfter = (socket) => () => setTimeout(() => socket.end(), Math.max(0, lastArrival - performance.now()));
    client.on('end', endAfter(server));
    server.on('end', endAfter(client));
  });
  return new Promise((resolve, reject) => {
    proxy.once('error', reject).listen(0, '127.0.0.1', () => resolve({
      port: proxy.address().port,
      close: () => {
        for (const socket of sockets) socket.destroy();
        proxy.close();
      },
    }));
  });
}
