// The page's state as its runs come and go, driven through a searcher of the test's own: a run
// asked for while another is searched, a stop, a click on the plane during play, a worker refused.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { createState, createSession } = require('../../../searchview/page/session.js');

// A searcher whose runs end when the test says: each run asked for is kept with its inputs, the
// progress it reports and the way to end it.
function fakeSearcher() {
  const runs = [];
  let stops = 0;
  return {
    runs, stops: () => stops,
    run(inputs, stopAt, onProgress) {
      return new Promise((done, failed) => runs.push({ inputs, stopAt, onProgress, done, failed }));
    },
    stop() { stops++; return true; },
  };
}

// A session on a fresh state; what it ran on the page and how often it rendered and stopped play.
function session(searcher) {
  const state = createState();
  const seen = { here: [], renders: 0, playStops: 0 };
  const s = createSession(state, {
    searcher,
    runHere: (typed, stopAt) => { seen.here.push(typed); return { here: typed, stopAt }; },
    stopPlay: () => { seen.playStops++; state.playing = false; },
    changed: () => { seen.renders++; },
  });
  return { state, s, seen };
}

test('a run asked for while another is searched replaces it', async () => {
  const searcher = fakeSearcher();
  const { state, s } = session(searcher);
  const first = s.ask(['2', '5', '5', '2'], -1);
  assert.equal(state.searching, true);
  searcher.runs[0].onProgress(65536);
  assert.equal(state.heard, 65536);
  const second = s.ask(['2', '1', '3', '1'], -1);
  assert.equal(state.heard, 0);
  // The first run's progress and end come too late: neither is heard.
  searcher.runs[0].onProgress(131072);
  assert.equal(state.heard, 0);
  searcher.runs[0].done({ which: 'first' });
  assert.equal(await first, null);
  assert.equal(state.searching, true);
  searcher.runs[1].done({ which: 'second' });
  assert.deepEqual(await second, { which: 'second' });
  assert.equal(state.searching, false);
  assert.equal(state.asked, 2);
});

test('a stop ends the run being searched, and only that', async () => {
  const searcher = fakeSearcher();
  const { state, s } = session(searcher);
  assert.equal(s.stop(), false);  // nothing is searched yet
  assert.equal(searcher.stops(), 0);
  const asked = s.ask(['2', '1E5', '1E5', '1E-5'], -1);
  assert.equal(s.stop(), true);
  assert.equal(searcher.stops(), 1);
  searcher.runs[0].done({ stopped: true });
  assert.deepEqual(await asked, { stopped: true });
  assert.equal(state.searching, false);
  assert.equal(s.stop(), false);  // it has ended
  assert.equal(searcher.stops(), 1);
});

test('a run asked for during play stops play first', async () => {
  const searcher = fakeSearcher();
  const { state, s, seen } = session(searcher);
  state.playing = true;
  const asked = s.ask(['2', '3.500', '2.000', '2'], -1);
  assert.equal(seen.playStops, 1);
  assert.equal(state.playing, false);
  searcher.runs[0].done({ made: 1 });
  assert.deepEqual(await asked, { made: 1 });
  // Not playing: play is left alone.
  s.ask(['2', '5', '5', '2'], -1);
  assert.equal(seen.playStops, 1);
});

test('a worker the browser refuses leaves the search to the page', async () => {
  const searcher = fakeSearcher();
  const { state, s, seen } = session(searcher);
  const asked = s.ask(['2', '5', '5', '2'], 7);
  searcher.runs[0].failed(new Error('refused'));
  assert.deepEqual(await asked, { here: ['2', '5', '5', '2'], stopAt: 7 });
  assert.equal(state.refusedWorker, true);
  assert.equal(state.searching, false);
  assert.equal(s.searcher(), null);
  assert.deepEqual(await s.ask(['1', '7', '1'], -1), { here: ['1', '7', '1'], stopAt: -1 });
  assert.equal(searcher.runs.length, 1);
  assert.ok(seen.renders > 0);
  // With no worker from the start, every run is made on the page.
  const none = session(null);
  assert.deepEqual(await none.s.ask(['2', '5', '5', '2'], -1), { here: ['2', '5', '5', '2'], stopAt: -1 });
  assert.equal(none.state.searching, false);
});
