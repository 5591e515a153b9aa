// The page's state in one object, and how its runs come and go: a run asked for is searched in
// the worker while the page goes on (the last one asked for is the one shown), its progress is
// heard, a stop ends it after the blocks heard, and play stops when a run is asked for (a click on
// the plane during play). The page renders from the state; this file touches no element.
(function (hj) {
'use strict';

// The state of a page: what it shows and what it is doing.
function createState() {
  return {
    run: null,          // the run shown, as the engine gives it (readRun), or null before the first
    inputs: null,       // its typed texts
    address: '',        // the address's part that names it, '' for the page's own run
    current: 0,         // the kept index of the block shown
    requested: undefined,  // the block number asked for, where that block was not kept
    view: { cx: 2, cy: 2, w: 8 },   // the plane's view: centre and width in x1
    whole: { cx: 2, cy: 2, w: 8 },  // the view that shows the run's whole path
    charts: null,       // the charts of the run shown, once they are made
    playing: false,     // play goes on
    previousPath: null, // the kept points of the run shown before, drawn thin and dashed
    asked: 0,           // the runs asked for so far; only the last is shown
    searching: false,   // the run asked for last is being searched in the worker
    heard: 0,           // the blocks it has gone through so far
    refusedWorker: false,  // the browser refused the worker: the search runs on the page
  };
}

// The transitions of `state`: options.searcher is the worker's searcher (null where there is
// none), options.runHere(typed, stopAt) makes the run on the page, options.stopPlay() stops play,
// options.changed() renders the state after a change.
function createSession(state, options) {
  let searcher = options.searcher;
  const changed = options.changed || (() => {});

  // Asks for the run of the typed texts `typed`, stopped after `stopAt` blocks when that is not
  // negative: a promise of the run made, or of null when another was asked for meanwhile.
  async function ask(typed, stopAt) {
    if (state.playing) options.stopPlay();
    const ticket = ++state.asked;
    if (!searcher) return options.runHere(typed, stopAt);
    state.searching = true;
    state.heard = 0;
    changed();
    let made;
    try {
      made = await searcher.run(typed, stopAt, (count) => {
        if (ticket !== state.asked) return;
        state.heard = count;
        changed();
      });
    } catch (e) {
      // The worker was refused after all: the search runs on the page.
      if (ticket !== state.asked) return null;
      searcher = null;
      state.refusedWorker = true;
      state.searching = false;
      changed();
      return options.runHere(typed, stopAt);
    }
    if (ticket !== state.asked) return null;
    state.searching = false;
    changed();
    return made;
  }

  // Ends the run being searched after the blocks heard so far; false when none is.
  const stop = () => (searcher && state.searching ? searcher.stop() : false);

  return { ask, stop, searcher: () => searcher };
}

hj.session = { createState, createSession };
if (typeof module !== 'undefined') module.exports = hj.session;
})(globalThis.hjsearch = globalThis.hjsearch || {});
