// arguments.mjs - the command line of the page benchmarks: options that take
// a whole number or a text, one directory of the built page, and --help.
import { fileURLToPath } from 'node:url';

// Reads argv into a copy of defaults. Options named in `counts` take a whole
// number of at least `least`, those in `texts` any text; both are keys of
// defaults without their "--". Prints usage and exits on a mistake.
export function parseArguments(argv, usageLine, defaults, { counts = [], texts = [], least = 0 } = {}) {
  const usage = (message) => {
    console.error(`${message}\n${usageLine}`);
    process.exit(2);
  };
  const options = {
    directory: fileURLToPath(new URL('../build-web/web/', import.meta.url)),
    ...defaults,
  };
  for (let i = 0; i < argv.length; ++i) {
    const name = argv[i].slice(2);
    if (argv[i] === '--help' || argv[i] === '-h') {
      console.log(usageLine);
      process.exit(0);
    } else if (argv[i].startsWith('--') && (counts.includes(name) || texts.includes(name))) {
      if (i + 1 >= argv.length) usage(`no value for ${argv[i]}`);
      const value = argv[++i];
      if (texts.includes(name)) {
        options[name] = value;
      } else {
        const count = Number(value);
        if (value.trim() === '' || !Number.isInteger(count) || count < least) usage(`not a count: ${value}`);
        options[name] = count;
      }
    } else if (argv[i].startsWith('-')) {
      usage(`unknown option: ${argv[i]}`);
    } else {
      options.directory = argv[i];
    }
  }
  return options;
}
