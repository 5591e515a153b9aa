// The page's own run as the program wrote it into the page, read and checked: a page whose data
// cannot be read as a run's says so, and its laboratory still works.
(function (hj) {
'use strict';

const isObject = (v) => typeof v === 'object' && v !== null && !Array.isArray(v);
const isNumber = (v) => typeof v === 'number' && Number.isFinite(v);
const ENDINGS = ['finished', 'error', 'interrupted', 'outputClosed'];

// Each field the page reads, absent or of its kind (the page without a run of its own names the
// version only).
const FIELDS = {
  version: (v) => typeof v === 'string',
  inputs: (v) => Array.isArray(v) && v.every((t) => typeof t === 'string'),
  stored: (v) => isObject(v) && Number.isInteger(v.n) && Array.isArray(v.x) && v.x.every(isNumber) &&
    isNumber(v.step),
  ending: (v) => isObject(v) && ENDINGS.includes(v.kind) && Number.isInteger(v.error) &&
    Number.isInteger(v.blocks),
};

// The data in `text`, the page's JSON, or null when it is damaged: not JSON, not an object, with
// no version, or with a field of another kind.
function readPageData(text) {
  let data;
  try {
    data = JSON.parse(text);
  } catch (e) {
    return null;
  }
  if (!isObject(data) || !('version' in data)) return null;
  for (const [name, valid] of Object.entries(FIELDS)) {
    if (name in data && !valid(data[name])) return null;
  }
  return data;
}

hj.pagedata = { readPageData };
if (typeof module !== 'undefined') module.exports = hj.pagedata;
})(globalThis.hjsearch = globalThis.hjsearch || {});
