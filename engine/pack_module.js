// Packs the engine's WebAssembly module for the page: gzip-compressed (at the highest level, with
// no time in its header, so that a build makes the same bytes every time), then in base64.
//   node pack_module.js hjengine.wasm hjengine.wasm.b64
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const [input, output] = process.argv.slice(2);
const packed = zlib.gzipSync(fs.readFileSync(input), { level: 9 });
fs.writeFileSync(output, packed.toString('base64'));
