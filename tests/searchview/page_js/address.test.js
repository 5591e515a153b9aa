// The address's grammar: the run it names and the block.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const address = require('../../../searchview/page/address.js');

test('an address names the typed lines of a run, a block and the language', () => {
  const cases = [
    ['#n=2&x=5,5&step=2&block=7', ['2', '5', '5', '2'], 7],
    ['n=2&x=5,5&step=2', ['2', '5', '5', '2'], null],
    ['#step=2&x=5,5&n=2', ['2', '5', '5', '2'], null],  // in the order n, x, step
    ['#n=2&x=+5,1E1&step=%2B2', ['2', '+5', '1E1', '+2'], null],  // a plus stays a plus
    ['#n=2&x=5%2C5&step=2', ['2', '5,5', '2'], null],  // a comma inside a text
    ['#n=2&x=5', ['2', '5'], null],  // the rest is the end of the input
    ['#n=&x=,', ['', '', ''], null],
    ['#n=2&x=%E0%A4%A&step=1', ['2', '%E0%A4%A', '1'], null],  // not decodable: as it stands
    // A line end inside a piece ends its line, as in a pipe: LF, CR LF, a lone CR.
    ['#n=2&x=5%0A1,5&step=2', ['2', '5', '1', '5', '2'], null],
    ['#n=2%0D&x=5%0D%0A5&step=2%0D%0D', ['2', '5', '5', '2', ''], null],
    ['#n=%0A%0A2&x=5%0D5', ['', '', '2', '5', '5'], null],
    ['#block=12', null, 12],
    ['#block=-3', null, -3],
    ['#block=x', null, null],
    ['', null, null],
    ['#nothing', null, null],
    ['#lang=en', null, null, 'en'],
    ['#n=2&x=5,5&step=2&lang=en&block=2', ['2', '5', '5', '2'], 2, 'en'],
    ['#lang=english', null, null],  // a language is two letters
    ['#lang=EN&block=3', null, 3],
  ];
  for (const [hash, inputs, block, lang = null] of cases) {
    assert.deepEqual(address.parseAddress(hash), { inputs, block, lang }, hash);
  }
});

test('the run\'s part of an address leaves the block and the language out', () => {
  const cases = [
    ['#n=2&x=5,5&step=2&block=7', '#n=2&x=5,5&step=2'],
    ['#lang=en&n=2&x=5,5&step=2&block=2', '#n=2&x=5,5&step=2'],
    ['#step=2&x=5%2C5&n=2', '#n=2&x=5%2C5&step=2'],
    ['#n=2&x=5', '#n=2&x=5'],
    ['#block=3&lang=en', ''],
    ['', ''],
  ];
  for (const [hash, part] of cases) assert.equal(address.runPart(hash), part, hash);
});

test('a run\'s address reads back as its typed lines', () => {
  const runs = [['2', ['5', '5'], '2'], ['1', ['+7'], '1E-3'], ['3', ['1,5', ' 9', '-4&'], '0.5']];
  for (const [count, coordinates, step] of runs) {
    const hash = address.formatAddress(count, coordinates, step, 4);
    assert.deepEqual(address.parseAddress(hash), { inputs: [count, ...coordinates, step], block: 4, lang: null }, hash);
    assert.equal(address.runPart(hash), address.formatAddress(count, coordinates, step), hash);
  }
  assert.equal(address.formatAddress('2', ['5', '5'], '2'), '#n=2&x=5,5&step=2');
  assert.equal(address.formatAddress('2', ['5'], ''), '#n=2&x=5');
  assert.deepEqual(address.parseAddress(address.formatAddress('2', ['5', ''], '')).inputs,
    address.inputsOf('2', '5,', ''));
});

test('the form\'s fields from the typed lines and back', () => {
  assert.deepEqual(address.fieldsOf(['2', '5', '5', '2']), { count: '2', coordinates: ['5', '5'], step: '2' });
  assert.deepEqual(address.fieldsOf(['2', '5']), { count: '2', coordinates: ['5'], step: '' });
  assert.deepEqual(address.fieldsOf(['x', '1', '2', '3']), { count: 'x', coordinates: ['1', '2'], step: '3' });
  assert.deepEqual(address.inputsOf('2', '5,5', '2'), ['2', '5', '5', '2']);
  assert.deepEqual(address.inputsOf('1', '', '2'), ['1', '', '2']);
  assert.deepEqual(address.inputsOf('2', '5', ''), ['2', '5']);
  assert.deepEqual(address.inputsOf('', '', ''), []);
});
