// The map of a run of one variable: the graph of f along x1. The curve, the stretches outside the
// region (hatched), their edges and the ticks are the engine's shapes for the view, and the path
// lies on the curve at the engine's rows. The view is the plane's (centre and width along x1; the
// values fit the curve in it), so zoom, pan, follow and a click go by x1 as on the plane.
(function (hj) {
'use strict';
const geometry = hj.geometry || require('./geometry.js');
const words = hj.words || require('./words.js');

// The shapes of a view from the engine's doubles (see hj_line_view).
function parseShapes(d) {
  let at = 0;
  const pairs = () => {
    const list = [];
    for (let n = d[at++]; n > 0; n--, at += 2) list.push([d[at], d[at + 1]]);
    return list;
  };
  const low = d[at++], high = d[at++], curve = pairs(), outside = pairs();
  const edges = Array.from(d.subarray(at + 1, at + 1 + d[at]));
  at += 1 + edges.length;
  const x1Spacing = d[at++], x1 = pairs(), valueSpacing = d[at++], values = pairs();
  return { low, high, curve, outside, edges, ticks: { x1Spacing, x1, valueSpacing, values } };
}

// Draws `run` on `canvas` as createPlane does (same arguments, same draw and drawn); the run
// before is drawn dashed when it had one variable too.
function createLinePlot(canvas, run, width, height, pixelRatio, previous) {
  // The plane's colours (the picture's, each at least 3:1 against white and the hatching's
  // ground), and the graph's own curve and ticks.
  const c = hj.plane.COLOURS;
  const INK = { ...c, edge: c.boundary, ret: c.return, curve: '#1a1a1a', tick: '#222222' };
  const { keptBlocks, columns, hasPoint, px, bx, markX } = run;
  const { kinds } = run.names;
  const planeGeometry = geometry.plane(width, height);
  canvas.width = width * pixelRatio; canvas.height = height * pixelRatio;
  canvas.style.width = width + 'px'; canvas.style.height = height + 'px';
  words.name(canvas, 'map.line');
  const g = canvas.getContext('2d');
  const tile = document.createElement('canvas');
  tile.width = tile.height = 10;
  const t = tile.getContext('2d');
  t.fillStyle = INK.outside; t.fillRect(0, 0, 10, 10);
  t.strokeStyle = INK.hatch; t.lineWidth = 1.5;
  t.beginPath(); t.moveTo(-1, 11); t.lineTo(11, -1); t.moveTo(-1, 1); t.lineTo(1, -1); t.moveTo(9, 11);
  t.lineTo(11, 9); t.stroke();
  const before = previous && previous.ys.every((y) => y === 0) ? previous.xs : [];
  let shapes = null;
  const at = (view, x1) => [geometry.clampPx(planeGeometry.sx(view, x1)), run.lineY(view, width, height, x1)];
  const polyline = (c, points) => {
    c.beginPath();
    points.forEach(([x, y], i) => (i ? c.lineTo(x, y) : c.moveTo(x, y)));
    c.stroke();
  };
  const halo = (c, text, x, y) => {
    c.lineWidth = 4; c.strokeStyle = '#ffffff'; c.strokeText(text, x, y); c.fillText(text, x, y);
  };

  // The view's shapes, ticks and the run before.
  function drawStatic(c, view) {
    shapes = parseShapes(run.lineShapes(view, width, height));
    c.setTransform(pixelRatio, 0, 0, pixelRatio, 0, 0);
    c.fillStyle = '#ffffff'; c.fillRect(0, 0, width, height);
    c.fillStyle = c.createPattern(tile, 'repeat');
    for (const [x0, x1] of shapes.outside) c.fillRect(x0, 0, x1 - x0, height);
    c.lineWidth = 2; c.strokeStyle = INK.edge;
    for (const x of shapes.edges) polyline(c, [[x, 0], [x, height]]);
    c.strokeStyle = INK.curve; polyline(c, shapes.curve);
    c.lineWidth = 1.5; c.strokeStyle = INK.previous; c.setLineDash([5, 3]);
    polyline(c, before.map((x) => at(view, x))); c.setLineDash([]);
    // x1 along the bottom, f along the left, inside the drawing.
    c.font = '16px system-ui, sans-serif'; c.fillStyle = INK.tick;
    c.textBaseline = 'bottom'; c.textAlign = 'center';
    for (const [x, v] of shapes.ticks.x1) {
      c.fillRect(x - 0.5, height - 8, 1, 8);
      if (x > 40 && x < width - 40) halo(c, run.tickText(v, shapes.ticks.x1Spacing), x, height - 9);
    }
    // A value's label stands on its tick, so that the tick does not read as a minus.
    c.textBaseline = 'bottom'; c.textAlign = 'left';
    for (const [y, v] of shapes.ticks.values) {
      c.fillRect(0, y - 0.5, 10, 1);
      if (y > 40 && y < height - 40) halo(c, run.tickText(v, shapes.ticks.valueSpacing), 3, y - 2);
    }
    c.font = 'italic 18px system-ui, sans-serif';
    c.textAlign = 'right'; c.textBaseline = 'bottom'; halo(c, 'x1', width - 6, height - 28);
    c.textAlign = 'left'; c.textBaseline = 'top'; halo(c, 'f(x1)', 11, 4);
  }

  // The path of blocks `from` to `to` on `c`, from `state`: probes and returns from the point
  // before, pattern moves from their base point with an arrowhead, a dot at each point.
  function drawPath(c, view, from, to, state) {
    c.setTransform(pixelRatio, 0, 0, pixelRatio, 0, 0);
    const lines = { [kinds.probe]: new Path2D(), [kinds.pattern]: new Path2D(), [kinds.return]: new Path2D() };
    if (from === 0) state.last = at(view, px(0));
    c.fillStyle = INK.point;
    for (let i = from; i <= to; i++) {
      if (!hasPoint(i)) continue;
      const [x, y] = at(view, px(i)), kind = columns.kind[i], path = lines[kind];
      const [x0, y0] = kind === kinds.pattern ? at(view, bx(i)) : state.last;
      if (path && planeGeometry.segmentVisible(x0, y0, x, y)) {
        path.moveTo(x0, y0); path.lineTo(x, y);
        const len = Math.hypot(x - x0, y - y0), ux = (x - x0) / len, uy = (y - y0) / len;
        if (kind === kinds.pattern && len >= 8) {
          path.moveTo(x - 8 * ux + 4 * uy, y - 8 * uy - 4 * ux); path.lineTo(x, y);
          path.lineTo(x - 8 * ux - 4 * uy, y - 8 * uy + 4 * ux);
        }
      }
      if (x >= -2 && x <= width + 2 && y >= -2 && y <= height + 2) c.fillRect(x - 2, y - 2, 4, 4);
      state.last = [x, y];
    }
    for (const [kind, lineWidth, ink] of [[kinds.probe, 1.5, INK.probe], [kinds.pattern, 2.5, INK.pattern],
      [kinds.return, 2, INK.ret]]) {
      c.lineWidth = lineWidth; c.strokeStyle = ink; c.setLineDash(kind === kinds.return ? [5, 4] : []);
      c.stroke(lines[kind]);
    }
    c.setLineDash([]);
  }

  const layer = document.createElement('canvas'), pathLayer = document.createElement('canvas');
  layer.width = pathLayer.width = canvas.width; layer.height = pathLayer.height = canvas.height;
  let layerView = null, pathTo = -1, drawn = {};
  const pathState = {};

  // The path up to block `lastBlock`, then the marks of block `current` as on the plane: the start,
  // the point found when `found` says so, the base point, the probe's trials labelled by
  // `label`, and the current block's ring with the step's span either side of it.
  function draw(view, current, lastBlock = current, found = false, label = null) {
    if (!layerView || layerView.cx !== view.cx || layerView.w !== view.w) {
      drawStatic(layer.getContext('2d'), view);
      layerView = { ...view };
      pathTo = -1;
    }
    const pg = pathLayer.getContext('2d');
    if (lastBlock < pathTo) pathTo = -1;
    if (pathTo < 0) {
      pg.setTransform(1, 0, 0, 1, 0, 0);
      pg.clearRect(0, 0, pathLayer.width, pathLayer.height);
    }
    if (keptBlocks > 0 && lastBlock > pathTo) { drawPath(pg, view, pathTo + 1, lastBlock, pathState); pathTo = lastBlock; }
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.drawImage(layer, 0, 0);
    g.drawImage(pathLayer, 0, 0);
    g.setTransform(pixelRatio, 0, 0, pixelRatio, 0, 0);
    const marks = {};
    drawn = { pathTo, found: false, base: false, trials: 0, line: true, curve: shapes.curve,
      outside: shapes.outside, low: shapes.low, high: shapes.high, marks };
    if (keptBlocks === 0) return;
    const [sX, sY] = marks.start = at(view, px(0));
    g.fillStyle = INK.start; g.fillRect(sX - 6, sY - 6, 12, 12);
    if (found) {
      const [fX, fY] = marks.found = at(view, bx(keptBlocks - 1));
      g.strokeStyle = INK.found; g.lineWidth = 3;
      polyline(g, [[fX, fY - 9], [fX + 9, fY], [fX, fY + 9], [fX - 9, fY], [fX, fY - 9]]);
      drawn.found = true;
    }
    const [bX, bY] = marks.base = at(view, bx(current));
    g.strokeStyle = INK.base; g.lineWidth = 2; g.strokeRect(bX - 7, bY - 7, 14, 14);
    drawn.base = true;
    const trials = columns.kind[current] === kinds.probe ? run.words(current).trials : [];
    g.font = '16px system-ui, sans-serif'; g.textAlign = 'left'; g.textBaseline = 'alphabetic';
    marks.trials = trials.map((tr) => {
      const [x, y] = at(view, tr.x1);
      g.lineWidth = 2.5;
      g.strokeStyle = tr.kept ? INK.kept : INK.rejected; g.fillStyle = INK.keptFill;
      g.beginPath();
      if (tr.kept) { g.arc(x, y, 6, 0, 2 * Math.PI); g.fill(); } else {
        g.moveTo(x - 6, y - 6); g.lineTo(x + 6, y + 6); g.moveTo(x - 6, y + 6); g.lineTo(x + 6, y - 6);
      }
      g.stroke();
      g.fillStyle = tr.kept ? INK.keptText : INK.rejectedText;
      // A label that would pass the right edge goes to the left of its mark.
      const text = label ? label(tr) : '', left = x + 9 + g.measureText(text).width > width;
      g.textAlign = left ? 'right' : 'left';
      halo(g, text, left ? x - 9 : x + 9, y + 20);
      return [x, y];
    });
    drawn.trials = trials.length;
    const [cX, cY] = marks.current = at(view, markX(current));
    const half = Math.abs(columns.step[current]) * width / view.w;
    if (half >= 3 && half < geometry.LIMIT) {
      g.strokeStyle = INK.current; g.lineWidth = 1.5; g.setLineDash([3, 3]);
      polyline(g, [[cX - half, cY - 6], [cX - half, cY], [cX + half, cY], [cX + half, cY - 6]]);
      g.setLineDash([]);
    }
    g.fillStyle = g.strokeStyle = INK.current; g.lineWidth = 2;
    g.beginPath(); g.arc(cX, cY, 3.5, 0, 2 * Math.PI); g.fill();
    g.beginPath(); g.arc(cX, cY, 8, 0, 2 * Math.PI); g.stroke();
  }

  return { draw, drawn: () => drawn };
}

hj.lineplot = { createLinePlot, parseShapes };
if (typeof module !== 'undefined') module.exports = hj.lineplot;
})(globalThis.hjsearch = globalThis.hjsearch || {});
