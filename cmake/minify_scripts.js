'use strict';
// Minifies the page's scripts with terser (Debian's node-terser), for cmake/embed_page.cmake:
//
//     node minify_scripts.js FOLDER SCRIPT...
//
// writes each script, minified, into FOLDER under its own name. The page runs each script in an
// element of its own and they call each other by the names declared at their top level, so those
// names stay as they are; a script's inner names are shortened and its code compressed. A script
// that terser cannot read stops the build with terser's message.
const fs = require('fs');
const path = require('path');

let terser;
try {
  terser = require('terser');
} catch (error) {
  process.stderr.write('minify_scripts.js: terser is not found (Debian\'s node-terser): ' +
                       error.message + '\n');
  process.exit(1);
}

const OPTIONS = {
  ecma: 2020,
  toplevel: false,
  compress: { passes: 2 },
  mangle: true,
  format: { comments: false },
};

async function main(folder, scripts) {
  fs.mkdirSync(folder, { recursive: true });
  for (const script of scripts) {
    let result;
    try {
      result = await terser.minify(fs.readFileSync(script, 'utf8'), OPTIONS);
    } catch (error) {
      throw new Error(script + ': ' + error.message +
                      (error.line ? ' (line ' + error.line + ', column ' + error.col + ')' : ''));
    }
    const out = path.join(folder, path.basename(script));
    // Written whole or not at all, so that a stopped build leaves no half script behind.
    fs.writeFileSync(out + '.new', result.code + '\n');
    fs.renameSync(out + '.new', out);
  }
}

if (process.argv.length < 4) {
  process.stderr.write('usage: node minify_scripts.js FOLDER SCRIPT...\n');
  process.exit(2);
}
main(process.argv[2], process.argv.slice(3)).catch((error) => {
  process.stderr.write('minify_scripts.js: ' + error.message + '\n');
  process.exit(1);
});
