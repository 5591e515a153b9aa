// The page's address: the run it names and the block shown, as in #n=2&x=5,5&step=2&block=7.
// The address is split on '&', each value on a literal ',', and each piece decoded with
// decodeURIComponent, so that '+' stays a plus and a comma inside a text is %2C; each piece is one
// typed line, n's, then x's, then step's; pieces that are missing are the end of the input. A line
// end inside a piece (%0A, %0D, %0D%0A) ends its line there, as the program's pipe reads it.
(function (hj) {
'use strict';

const decode = (piece) => { try { return decodeURIComponent(piece); } catch (e) { return piece; } };

// The address `hash` (with or without its '#') as { inputs, block, lang }: inputs is null when
// the address names none of n, x and step; block is null when it names none; lang is the
// language of the page's texts (lang=en), null when it names none.
const RUN_KEYS = ['n', 'x', 'step'];
function parseAddress(hash) {
  const fields = fieldsIn(hash);
  let inputs = null;
  if (RUN_KEYS.some((key) => key in fields)) {
    inputs = [];
    for (const key of RUN_KEYS) {
      if (key in fields) inputs.push(...fields[key].split(',').map(decode));
    }
    // The lines the engine reads: the pieces one to a line, split again where a line ends.
    inputs = inputs.map((t) => t + '\n').join('').split(/\r\n|\r|\n/);
    inputs.pop();
  }
  const block = /^-?\d+$/.test(fields.block || '') ? Number(fields.block) : null;
  const lang = /^[a-z]{2}$/.test(fields.lang || '') ? fields.lang : null;
  return { inputs, block, lang };
}

// The address's keys and their values as written.
function fieldsIn(hash) {
  const fields = {};
  for (const part of hash.replace(/^#/, '').split('&')) {
    const at = part.indexOf('=');
    if (at <= 0) continue;
    fields[part.slice(0, at)] = part.slice(at + 1);
  }
  return fields;
}

// The address's part that names the run, as formatAddress writes it ('#n=…&x=…&step=…'); '' when
// it names none.
function runPart(hash) {
  const fields = fieldsIn(hash);
  const pieces = RUN_KEYS.filter((key) => key in fields).map((key) => key + '=' + fields[key]);
  return pieces.length ? '#' + pieces.join('&') : '';
}

// The address of a run typed as the texts of its count, its start's coordinates and its step,
// at block `block`.
function formatAddress(count, coordinates, step, block) {
  const e = encodeURIComponent;
  let hash = '#n=' + e(count);
  if (step !== '') {
    hash += '&x=' + coordinates.map(e).join(',') + '&step=' + e(step);
  } else {
    // Empty texts at the end are the end of the input, as the form reads them.
    const xs = coordinates.slice();
    while (xs.length && xs[xs.length - 1] === '') xs.pop();
    if (xs.length) hash += '&x=' + xs.map(e).join(',');
  }
  return hash + (block === undefined ? '' : '&block=' + block);
}

// The fields of the form from a run's typed texts: the count, then the start's coordinates (as
// many as the count, when it reads as one), then the step.
function fieldsOf(inputs) {
  const n = /^\s*\d+\s*$/.test(inputs[0] || '') ? Number(inputs[0]) : Math.max(0, inputs.length - 2);
  const coordinates = inputs.slice(1, 1 + n);
  return { count: inputs[0] || '', coordinates, step: inputs[1 + n] || '' };
}

// The typed texts of the form's fields: the start's field holds its coordinates separated by
// commas; empty fields at the end are the end of the input.
function inputsOf(count, start, step) {
  const inputs = [count, ...start.split(','), step];
  while (inputs.length && inputs[inputs.length - 1] === '') inputs.pop();
  return inputs;
}

hj.address = { parseAddress, runPart, formatAddress, fieldsOf, inputsOf };
if (typeof module !== 'undefined') module.exports = hj.address;
})(globalThis.hjsearch = globalThis.hjsearch || {});
