// The search in a worker, so that a long run never holds the page: the worker is made from a
// Blob (a page opened from file:// cannot start one from an address) of the engine's text, the
// run's script and its own code below. It posts the count of blocks as the search goes, and the
// run when it has ended: its kept blocks as the engine packed them, moved rather than copied, for
// the page's engine to adopt. A run is
// stopped by ending its worker; the run up to the last count heard is then made again by a
// worker of its own, stopped there.
(function (hj) {
'use strict';

// The engine's WebAssembly module from the page's text of it, gzip-compressed in base64: its
// bytes, which the engine's script is given, so that it fetches nothing.
async function unpackModule(text) {
  const packed = Uint8Array.from(atob(text.trim()), (c) => c.charCodeAt(0));
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The worker's code, run inside it after the engine's and the run's scripts and the module's
// text, HJ_MODULE.
function workerMain() {
  const engine = unpackModule(HJ_MODULE).then((wasmBinary) =>
    createHjEngine({ wasmBinary, onProgress: (count) => postMessage({ progress: count }) }));
  onmessage = (e) => {
    engine.then((m) => {
      if (e.data.table) {
        m._hj_make_table(1);
        hjsearch.run.runSearch(m, e.data.inputs, e.data.stopAt);
        postMessage({ table: m.UTF8ToString(m._hj_table()) });
        return;
      }
      if (e.data.picture !== undefined) {
        hjsearch.run.runSearch(m, e.data.inputs, e.data.stopAt);
        postMessage({ picture: m.UTF8ToString(m._hj_picture(e.data.picture)) });
        return;
      }
      const made = hjsearch.run.runSearch(m, e.data.inputs, e.data.stopAt, true);
      postMessage({ made }, [made.packed.buffer]);
    }, (error) => postMessage({ failed: String(error) }));
  };
}

// The Blob's text.
function workerSource(engineText, runText, moduleText) {
  return engineText + '\n' + runText + '\nconst HJ_MODULE = ' + JSON.stringify(moduleText) + ';\n' +
    unpackModule.toString() + '\n(' + workerMain.toString() + ')();\n';
}

// A searcher: run(inputs, stopAt, onProgress) gives a promise of the made run; stop() ends the
// run going on, whose promise then gives the run up to the last count heard, stopped there.
// Throws when the browser refuses the worker.
function createSearcher(engineText, runText, moduleText) {
  const url = URL.createObjectURL(new Blob([workerSource(engineText, runText, moduleText)],
    { type: 'text/javascript' }));
  let worker = null, pending = null;

  function start(inputs, stopAt, onProgress, done, failed) {
    worker = new Worker(url);
    let heard = 0;
    pending = { inputs, onProgress, done, failed, heard: () => heard };
    worker.onmessage = (e) => {
      if (e.data.progress !== undefined) {
        heard = e.data.progress;
        onProgress(heard);
      } else if (e.data.failed !== undefined) {
        finish(); failed(new Error(e.data.failed));
      } else {
        finish(); done(e.data.made);
      }
    };
    worker.onerror = (e) => { e.preventDefault(); finish(); failed(new Error(e.message)); };
    worker.postMessage({ inputs, stopAt });
  }
  function finish() {
    if (worker) worker.terminate();
    worker = null;
    pending = null;
  }

  function run(inputs, stopAt, onProgress) {
    if (pending) finish();
    return new Promise((done, failed) => start(inputs, stopAt, onProgress, done, failed));
  }
  // The run going on ends after the blocks heard so far; false when none is going on.
  function stop() {
    if (!pending) return false;
    const { inputs, onProgress, done, failed, heard } = pending;
    const at = heard();
    finish();
    start(inputs, at, onProgress, (made) => { made.stopped = true; done(made); }, failed);
    return true;
  }
  const busy = () => pending !== null;

  // What a worker of its own answers to `message`: its answer's field `field`.
  function askOnce(message, field) {
    return new Promise((done, failed) => {
      const helper = new Worker(url);
      helper.onmessage = (e) => {
        if (e.data[field] === undefined) return;
        helper.terminate();
        done(e.data[field]);
      };
      helper.onerror = (e) => { e.preventDefault(); helper.terminate(); failed(new Error(e.message)); };
      helper.postMessage(message);
    });
  }
  // The picture of a run (as --svg draws it, the run ended as `ending` says).
  const picture = (inputs, stopAt, ending) => askOnce({ inputs, stopAt, picture: ending }, 'picture');
  // The table of a run (as --csv writes it).
  const table = (inputs, stopAt) => askOnce({ inputs, stopAt, table: true }, 'table');
  return { run, stop, busy, picture, table };
}

hj.worker = { unpackModule, workerSource, createSearcher };
if (typeof module !== 'undefined') module.exports = hj.worker;
})(globalThis.hjsearch = globalThis.hjsearch || {});
