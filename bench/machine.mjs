// machine.mjs - one line that says when and on what a benchmark ran, to
// print above its figures: the date, the processor, its cores and the node.
import { availableParallelism, cpus, platform, arch } from 'node:os';

export function machineLine(date = new Date()) {
  const model = cpus()[0]?.model.trim().replace(/\s+/g, ' ') ?? 'unknown processor';
  return `${date.toISOString().slice(0, 10)}, ${model}, ${availableParallelism()} cores, ` +
         `${platform()} ${arch()}, node ${process.version}`;
}
