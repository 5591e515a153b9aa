// The page's three files, as the program writes them: the transcript, the picture (--svg) and the
// table (--csv). The picture and the table are made by running the search again, in the worker
// where there is one.
(function (hj) {
'use strict';
const $ = (id) => document.getElementById(id);

// Saves `text` as a file named `name`.
function save(name, text, type) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([text], { type }));
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// Wires the three buttons to the page's state, read through `state`'s functions run, inputs,
// engine and searcher. Returns the promises of the last picture and table asked for.
function wire(state) {
  let pictureDone = Promise.resolve();
  let tableDone = Promise.resolve();
  // The picture of the run shown, as --svg draws it.
  $('savePicture').onclick = () => {
    const run = state.run(), searcher = state.searcher(), engine = state.engine();
    if (!run || run.refused) return;
    const stopAt = run.code === run.names.stopped ? run.total : -1;
    const ending = run.ending(run.cause);
    pictureDone = (searcher ? searcher.picture(state.inputs(), stopAt, ending)
      : Promise.resolve().then(() => {
        hj.run.runSearch(engine, state.inputs(), stopAt);
        return engine.UTF8ToString(engine._hj_picture(ending));
      })).then((text) => { if (text) save('hjsearch.svg', text, 'image/svg+xml'); });
  };
  // The table of the run shown, as --csv writes it: every block, so not for a thinned run.
  $('saveTable').onclick = () => {
    const run = state.run(), searcher = state.searcher(), engine = state.engine();
    if (!run || run.stride > 1 || run.refused) return;
    const stopAt = run.code === run.names.stopped ? run.total : -1;
    tableDone = (searcher ? searcher.table(state.inputs(), stopAt)
      : Promise.resolve().then(() => {
        engine._hj_make_table(1);
        hj.run.runSearch(engine, state.inputs(), stopAt);
        engine._hj_make_table(0);
        return engine.UTF8ToString(engine._hj_table());
      })).then((text) => { if (text) save('hjsearch.csv', text, 'text/csv;charset=utf-8'); });
  };
  $('saveTranscript').onclick = () => {
    const run = state.run();
    const text = run && run.transcript();
    if (text !== null && text !== undefined) save('hjsearch.txt', text, 'text/plain;charset=utf-8');
  };
  return { picture: () => pictureDone, table: () => tableDone };
}

hj.downloads = { wire };
})(globalThis.hjsearch);
