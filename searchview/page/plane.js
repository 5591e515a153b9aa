// The plane drawn on its canvas: the view's region, contours with their values and the axes'
// ticks (the engine's geometry), the run's path, made again only when the view changes, and over
// them the current block.
(function (hj) {
'use strict';
const geometry = hj.geometry || require('./geometry.js');

// The colours of the plane's marks: every line, mark and the hatching outside the region has a
// contrast of at least 3:1 against both backgrounds, the region's white and the pale shading
// outside it (the legend shows the same colours, and a test computes the ratios).
const COLOURS = {
  region: '#ffffff', outside: '#f4e1e1', hatch: '#9a2a2a', contour: '#2f6688',
  boundary: '#b71c1c', probe: '#555555', pattern: '#b35900', return: '#7a3fc0', point: '#333333',
  start: '#007a00', found: '#0050ff', base: '#08306b', kept: '#006d2c', keptFill: '#41ab5d',
  rejected: '#c51b7d', current: '#e00000', previous: '#1f6e6e', axis: '#000000',
  keptText: '#00441b', rejectedText: '#7a0a4b',
};
const FONT = '16px system-ui, sans-serif';

// Draws `run` on `canvas` (width × height CSS pixels, at the device's pixel ratio `pixelRatio`); the level of
// the value found is among the contours. The path of the run before, `previous` ({ xs, ys }, or
// null), is drawn thin and dashed. `reading` writes a contour's level and a tick's value.
function createPlane(canvas, run, width, height, pixelRatio, previous, reading = String) {
  const { keptBlocks, columns, hasPoint, px, py, bx, by, markX, markY } = run;
  const { probe: PROBE, pattern: PATTERN, return: RETURN } = run.names.kinds;
  const { clampPx, LIMIT } = geometry;
  const planeGeometry = geometry.plane(width, height);
  canvas.width = Math.round(width * pixelRatio); canvas.height = Math.round(height * pixelRatio);
  const g = canvas.getContext('2d');
  // What the last view drew of its geometry, for tools: the contours' labels and the ticks'
  // values, and the boxes (x0, y0, x1, y1, in pixels) of every text and tick drawn.
  let labelled = { contours: [], x1: [], x2: [], boxes: [] };

  // A text with a white halo, so that it reads over lines and the hatching; the view's own
  // texts (not the current block's) are kept among the boxes drawn.
  function haloText(g, text, x, y, colour, own = true) {
    g.lineWidth = 4; g.strokeStyle = COLOURS.region; g.fillStyle = colour; g.lineJoin = 'round';
    g.strokeText(text, x, y); g.fillText(text, x, y);
    if (!own) return;
    const m = g.measureText(text);
    labelled.boxes.push([x - m.actualBoundingBoxLeft - 2, y - m.actualBoundingBoxAscent - 2,
      x + m.actualBoundingBoxRight + 2, y + m.actualBoundingBoxDescent + 2]);
  }

  // The ticks along the bottom and the left edge, each with its value, and the axes' names.
  function drawAxes(g, view, ticks) {
    g.font = FONT; g.strokeStyle = COLOURS.axis; g.lineWidth = 1.5;
    g.beginPath();
    const x1 = [], x2 = [];
    for (const t of ticks.x1) {
      const X = planeGeometry.sx(view, t);
      g.moveTo(X, height); g.lineTo(X, height - 8);
      labelled.boxes.push([X - 1, height - 8, X + 1, height]);
      if (X > 48 && X < width - 30) x1.push([reading(t, ticks.spacing), X]);
    }
    for (const t of ticks.x2) {
      const Y = planeGeometry.sy(view, t);
      g.moveTo(0, Y); g.lineTo(8, Y);
      labelled.boxes.push([0, Y - 1, 8, Y + 1]);
      if (Y > 20 && Y < height - 34) x2.push([reading(t, ticks.spacing), Y]);
    }
    g.stroke();
    g.textAlign = 'center'; g.textBaseline = 'bottom';
    for (const [t, X] of x1) haloText(g, t, X, height - 9, COLOURS.axis);
    g.textAlign = 'left'; g.textBaseline = 'middle';
    for (const [t, Y] of x2) haloText(g, t, 11, Y, COLOURS.axis);
    g.font = 'italic ' + FONT;
    g.textAlign = 'right'; g.textBaseline = 'bottom';
    haloText(g, 'x1', width - 6, height - 28, COLOURS.axis);
    g.textAlign = 'left'; g.textBaseline = 'top';
    haloText(g, 'x2', 11, 4, COLOURS.axis);
    labelled.x1 = x1.map(([t]) => t);
    labelled.x2 = x2.map(([t]) => t);
  }

  // Everything but the current block, for one view.
  function drawStatic(g, view) {
    const sx = (x) => planeGeometry.sx(view, x), sy = (y) => planeGeometry.sy(view, y);
    g.setTransform(pixelRatio, 0, 0, pixelRatio, 0, 0);
    g.fillStyle = COLOURS.outside;
    g.fillRect(0, 0, width, height);
    // The hatching outside the region, lines at 45° 14 pixels apart.
    g.lineWidth = 1.25; g.strokeStyle = COLOURS.hatch;
    g.beginPath();
    for (let c = -height; c < width; c += 20) { g.moveTo(c, height); g.lineTo(c + height, 0); }
    g.stroke();
    const region = run.geometry(view, width, height);
    if (region.feasible.length > 2) {
      g.fillStyle = COLOURS.region;
      g.beginPath();
      region.feasible.forEach((p, i) => (i ? g.lineTo(p[0], p[1]) : g.moveTo(p[0], p[1])));
      g.closePath(); g.fill();
    }
    g.lineWidth = 1.25; g.strokeStyle = COLOURS.contour;
    g.beginPath();
    for (const segments of region.contours) {
      for (const [x0, y0, x1, y1] of segments) { g.moveTo(x0, y0); g.lineTo(x1, y1); }
    }
    g.stroke();
    g.lineWidth = 2; g.strokeStyle = COLOURS.boundary;
    g.beginPath();
    for (const [x0, y0, x1, y1] of region.boundaries) { g.moveTo(x0, y0); g.lineTo(x1, y1); }
    g.stroke();
    labelled = { contours: region.labels.map((l) => reading(l.level)), x1: [], x2: [], boxes: [] };
    g.font = FONT; g.textAlign = 'center'; g.textBaseline = 'middle';
    for (const l of region.labels) haloText(g, reading(l.level), l.x, l.y, COLOURS.contour);
    drawAxes(g, view, region.ticks);
    if (previous && previous.xs.length) {
      g.lineWidth = 1.5; g.strokeStyle = COLOURS.previous; g.setLineDash([5, 3]);
      g.beginPath();
      previous.xs.forEach((x, i) => {
        const X = clampPx(sx(x)), Y = clampPx(sy(previous.ys[i]));
        if (i) g.lineTo(X, Y); else g.moveTo(X, Y);
      });
      g.stroke(); g.setLineDash([]);
    }
  }

  // The path from block `from` to block `to` (kept indices) on `g`, carrying on from `state`:
  // probes from the point before, pattern moves from their base point, returns to base.
  function drawPath(g, view, from, to, state) {
    const sx = (x) => planeGeometry.sx(view, x), sy = (y) => planeGeometry.sy(view, y);
    g.setTransform(pixelRatio, 0, 0, pixelRatio, 0, 0);
    const probes = new Path2D(), patterns = new Path2D(), returns = new Path2D();
    // Each segment only as far as it crosses the drawing (a far one would cost a long stroke).
    const add = (path, x0, y0, x1, y1) => {
      const c = geometry.clipSegment(x0, y0, x1, y1, width, height);
      if (c) { path.moveTo(c[0], c[1]); path.lineTo(c[2], c[3]); }
    };
    if (from === 0) {
      state.lastX = sx(px(0)); state.lastY = sy(py(0));
      state.dotX = NaN; state.dotY = NaN;
    }
    // A long run comes back to nearly the same pixels again and again: a dot within half a pixel
    // of the last one drawn, and a segment within a quarter pixel, add nothing to the drawing.
    const tiny = (x0, y0, x1, y1) => Math.abs(x1 - x0) < 0.25 && Math.abs(y1 - y0) < 0.25;
    g.fillStyle = COLOURS.point;
    for (let i = from; i <= to; i++) {
      if (!hasPoint(i)) continue;
      const x = sx(px(i)), y = sy(py(i));
      const kind = columns.kind[i], lastX = state.lastX, lastY = state.lastY;
      if (kind === PATTERN) {
        const x0 = sx(bx(i)), y0 = sy(by(i));
        if (!tiny(x0, y0, x, y)) add(patterns, x0, y0, x, y);
        if (x >= -10 && x <= width + 10 && y >= -10 && y <= height + 10) {
          const len = Math.hypot(x - x0, y - y0);
          if (len >= 8) {
            const ux = (x - x0) / len, uy = (y - y0) / len;
            patterns.moveTo(x - 8 * ux + 4 * uy, y - 8 * uy - 4 * ux); patterns.lineTo(x, y);
            patterns.lineTo(x - 8 * ux - 4 * uy, y - 8 * uy + 4 * ux);
          }
        }
      } else if (tiny(lastX, lastY, x, y)) {
        // nothing to draw
      } else if (kind === RETURN) {
        add(returns, lastX, lastY, x, y);
      } else if (kind === PROBE) {
        add(probes, lastX, lastY, x, y);
      }
      if (x >= -2 && x <= width + 2 && y >= -2 && y <= height + 2
          && (Math.abs(x - state.dotX) >= 0.5 || Math.abs(y - state.dotY) >= 0.5)) {
        g.fillRect(x - 1.5, y - 1.5, 3, 3);
        state.dotX = x; state.dotY = y;
      }
      state.lastX = x; state.lastY = y;
    }
    g.lineWidth = 1.5; g.strokeStyle = COLOURS.probe; g.stroke(probes);
    g.lineWidth = 2.5; g.strokeStyle = COLOURS.pattern; g.stroke(patterns);
    g.lineWidth = 2; g.strokeStyle = COLOURS.return; g.setLineDash([5, 4]); g.stroke(returns);
    g.setLineDash([]);
  }

  // The probe's trials of block i (the engine's): a kept one as a filled ring, a rejected one as a
  // cross, each with its label when `label` gives it; how many there are.
  function drawTrials(view, i, label) {
    const trials = run.words(i).trials;
    g.font = FONT; g.textAlign = 'left'; g.textBaseline = 'alphabetic';
    g.lineWidth = 2.5;
    for (const t of trials) {
      const X = planeGeometry.sx(view, t.x1), Y = planeGeometry.sy(view, t.x2);
      if (!(X >= -20 && X <= width + 20 && Y >= -20 && Y <= height + 20)) continue;
      if (t.kept) {
        g.strokeStyle = COLOURS.kept; g.fillStyle = COLOURS.keptFill;
        g.beginPath(); g.arc(X, Y, 6, 0, 2 * Math.PI); g.fill(); g.stroke();
      } else {
        g.strokeStyle = COLOURS.rejected;
        g.beginPath(); g.moveTo(X - 6, Y - 6); g.lineTo(X + 6, Y + 6);
        g.moveTo(X - 6, Y + 6); g.lineTo(X + 6, Y - 6); g.stroke();
      }
      if (label) {
        haloText(g, label(t), X + 9, Y - 8, t.kept ? COLOURS.keptText : COLOURS.rejectedText, false);
        g.lineWidth = 2.5;
      }
    }
    return trials.length;
  }

  const layer = document.createElement('canvas'), pathLayer = document.createElement('canvas');
  layer.width = pathLayer.width = canvas.width; layer.height = pathLayer.height = canvas.height;
  let layerView = null, pathTo = -1;
  const pathState = {};
  // What the last draw drew, for tools that inspect the page.
  let drawn = { pathTo: -1, found: false, base: false, trials: 0 };

  // The view's drawing with the path up to block `lastBlock`, then the marks of block `current`: the
  // start, the point found when `found` says so, the base point, the probe's trials (labelled by
  // `label`), and a red ring with, around it, the square the step spans.
  function draw(view, current, lastBlock = current, found = false, label = null) {
    if (!layerView || layerView.cx !== view.cx || layerView.cy !== view.cy || layerView.w !== view.w) {
      drawStatic(layer.getContext('2d'), view);
      layerView = { ...view };
      pathTo = -1;
    }
    const pg = pathLayer.getContext('2d');
    if (keptBlocks > 0 && lastBlock < pathTo) pathTo = -1;
    if (pathTo < 0) { pg.setTransform(1, 0, 0, 1, 0, 0); pg.clearRect(0, 0, pathLayer.width, pathLayer.height); }
    if (keptBlocks > 0 && lastBlock > pathTo) { drawPath(pg, view, pathTo + 1, lastBlock, pathState); pathTo = lastBlock; }
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.drawImage(layer, 0, 0);
    g.drawImage(pathLayer, 0, 0);
    g.setTransform(pixelRatio, 0, 0, pixelRatio, 0, 0);
    drawn = { pathTo, found: false, base: false, trials: 0 };
    if (keptBlocks === 0) return;
    const sX = planeGeometry.sx(view, px(0)), sY = planeGeometry.sy(view, py(0));
    g.fillStyle = COLOURS.start; g.fillRect(sX - 5, sY - 5, 10, 10);
    if (found) {
      const fX = planeGeometry.sx(view, bx(keptBlocks - 1)), fY = planeGeometry.sy(view, by(keptBlocks - 1));
      g.strokeStyle = COLOURS.found; g.lineWidth = 2.5;
      g.beginPath(); g.moveTo(fX, fY - 8); g.lineTo(fX + 8, fY); g.lineTo(fX, fY + 8);
      g.lineTo(fX - 8, fY); g.closePath(); g.stroke();
      drawn.found = true;
    }
    const bX = planeGeometry.sx(view, bx(current)), bY = planeGeometry.sy(view, by(current));
    g.strokeStyle = COLOURS.base; g.lineWidth = 2;
    g.strokeRect(bX - 6, bY - 6, 12, 12);
    drawn.base = true;
    if (columns.kind[current] === PROBE) {
      drawn.trials = drawTrials(view, current, label);
    }
    const cX = planeGeometry.sx(view, markX(current)), cY = planeGeometry.sy(view, markY(current));
    const half = Math.abs(columns.step[current]) * width / view.w;
    if (half >= 3 && half < LIMIT) {
      g.strokeStyle = COLOURS.current; g.lineWidth = 1; g.setLineDash([3, 3]);
      g.strokeRect(cX - half, cY - half, 2 * half, 2 * half); g.setLineDash([]);
    }
    g.fillStyle = COLOURS.current;
    g.beginPath(); g.arc(cX, cY, 3.5, 0, 2 * Math.PI); g.fill();
    g.strokeStyle = COLOURS.current; g.lineWidth = 2;
    g.beginPath(); g.arc(cX, cY, 8, 0, 2 * Math.PI); g.stroke();
  }

  return { draw, drawn: () => drawn, labelled: () => labelled };
}

hj.plane = { COLOURS, createPlane };
if (typeof module !== 'undefined') module.exports = hj.plane;
})(globalThis.hjsearch = globalThis.hjsearch || {});
