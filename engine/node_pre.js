// Under node the module is read from hjengine.wasm beside this script, unless it is given: the
// loader would otherwise fetch it, which node's fetch cannot do for a file.
if (!Module['wasmBinary'] && typeof process == 'object' && typeof process.versions == 'object' &&
    typeof process.versions.node == 'string') {
  Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'hjengine.wasm'));
}
