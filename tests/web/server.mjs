// server.mjs - the page's server (web/serve.mjs) on 127.0.0.1 for a test,
// on a port of its own choosing.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const kServe = fileURLToPath(new URL('../../web/serve.mjs', import.meta.url));

// Resolves to { url, pid, stop } once the server says where it listens;
// `nodeArguments` go to node before the server's script, `env` is added to
// the environment.
export async function startServer(directory, { nodeArguments = [], env = {} } = {}) {
  const server = spawn(process.execPath, [...nodeArguments, kServe, '--port', '0', directory],
                       { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, ...env } });
  let output = '';
  for await (const chunk of server.stdout) {
    output += chunk;
    const url = output.match(/http:\/\/127\.0\.0\.1:\d+\//);
    if (url) return { url: url[0], pid: server.pid, stop: () => server.kill() };
  }
  throw new Error(`the server did not start: ${output}`);
}
