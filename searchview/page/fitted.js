// The map fitted to the count of variables: with one, the graph of f along x1; with two, the
// plane; with more, the plane of x1 and x2 and beside it the strip of every coordinate's probes.
// The legend's entries marked data-map="plane" or "line" name what is drawn.
(function (hj) {
'use strict';

// The map of `run` on `canvas`, width × height CSS pixels at the pixel ratio `pixelRatio`, with the path of the
// run before (`previous`); the strip goes in `box`. `reading` and `problem` are the engine's.
// It draws as the plane does: draw(view, current, lastBlock, found, label), drawn().
function createMap(canvas, box, run, width, height, pixelRatio, previous, reading, problem, planeText) {
  const line = run.variableCount === 1, reads = problem.valueCoordinates;
  const kind = line ? 'line' : 'plane';
  for (const e of document.querySelectorAll('[data-map]')) e.hidden = e.dataset.map !== kind;
  if (!line) hj.words.name(canvas, 'map.plane');
  const map = line ? hj.lineplot.createLinePlot(canvas, run, width, height, pixelRatio, previous)
    : hj.plane.createPlane(canvas, run, width, height, pixelRatio, previous, planeText);
  const strip = run.variableCount > reads ? hj.strip.createStrip(box, run, reading, reads) : null;
  if (!strip) box.hidden = true;
  return {
    draw(view, current, lastBlock, found, label) {
      map.draw(view, current, lastBlock, found, label);
      if (strip && run.keptBlocks) strip.draw(current, label);
    },
    drawn: () => ({ ...map.drawn(), strip: strip && strip.drawn() }),
    // The texts the plane drew and their boxes (the graph keeps none).
    labelled: () => (map.labelled ? map.labelled() : { contours: [], x1: [], x2: [], boxes: [] }),
  };
}

hj.fitted = { createMap };
})(globalThis.hjsearch);
