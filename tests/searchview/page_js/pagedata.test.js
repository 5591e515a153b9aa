// The page's own run as the program wrote it, and the damaged data the page refuses.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const pagedata = require('../../../searchview/page/pagedata.js');

const GOOD = {
  version: '1.0', inputs: ['2', '5', '5', '2'], stored: { n: 2, x: [5, 5], step: 2 },
  ending: { kind: 'finished', error: 0, blocks: 37 },
};
const withField = (name, value) => JSON.stringify({ ...GOOD, [name]: value });

test('the data the program writes is read as it stands', () => {
  const texts = [
    JSON.stringify(GOOD),
    '{"version":"1.0"}',  // the page without a run of its own
    withField('inputs', []),
    withField('inputs', ['1\u0000', 'Ж', '']),
    withField('stored', { n: 1, x: [-0.5], step: 1e-38 }),
    withField('ending', { kind: 'interrupted', error: 0, blocks: 0 }),
    withField('ending', { kind: 'error', error: 106, blocks: 3 }),
    withField('ending', { kind: 'outputClosed', error: 0, blocks: 9 }),
  ];
  for (const text of texts) assert.deepEqual(pagedata.readPageData(text), JSON.parse(text), text);
});

test('damaged data is refused, whatever is damaged', () => {
  const notJson = ['', ' ', '{', '}', '{"version":', '{"version":"1.0"', '{"version":"1.0",}',
    "{'version':'1.0'}", '{version:"1.0"}', 'undefined', 'nul', 'NaN', '{"version":"1.0"}x',
    '\u0000', '@DATA@'];
  const notAnObject = ['null', '0', '1', 'true', '"text"', '[]', '[{"version":"1.0"}]', '{}'];
  const inputs = ['"2 5 5 2"', '""', '{}', '{"0":"2"}', '5', '0', 'true', 'null', '[2,5,5,2]',
    '["2",5]', '[null]', '[["2"]]'].map((v) => withField('inputs', JSON.parse(v)));
  const others = [
    withField('version', 1), withField('version', null),
    withField('stored', null), withField('stored', { n: 2, x: '5,5', step: 2 }),
    withField('stored', { n: '2', x: [5, 5], step: 2 }), withField('stored', { n: 2, x: [5, '5'], step: 2 }),
    withField('stored', { n: 2, x: [5, 5] }), withField('ending', 'finished'),
    withField('ending', { kind: 'done', error: 0, blocks: 1 }),
    withField('ending', { kind: 'finished', error: 0, blocks: '1' }),
    withField('ending', { kind: 'finished', blocks: 1 }),
  ];
  for (const text of [...notJson, ...notAnObject, ...inputs, ...others]) {
    assert.equal(pagedata.readPageData(text), null, text);
  }
});
