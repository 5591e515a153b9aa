// The engine module for the tests of the page's scripts: the one the build made, named by
// HJ_ENGINE_JS; null when the build has no page.
'use strict';
const path = require('path');

function loadEngine() {
  const file = process.env.HJ_ENGINE_JS;
  if (!file) return null;
  return require(path.resolve(file))();
}

module.exports = { loadEngine };
