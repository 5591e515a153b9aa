// The plane drawn on its canvas: the view's region and contours (the engine's geometry), the
// run's path, made again only when the view changes, and over them the current block.
(function (hj) {
'use strict';
const data = hj.run || require('./run.js');
const geometry = hj.geometry || require('./geometry.js');

// Draws `run` on `canvas` (W × H CSS pixels, at the device's pixel ratio `dpr`); the level of
// the value found is among the contours. The path of the run before, `previous` ({ xs, ys }, or
// null), is drawn thin and dashed.
function createPlane(canvas, run, W, H, dpr, previous) {
  const { K, C, hasPoint, px, py, bx, by, markX, markY } = run;
  const { PROBE, PATTERN, RETURN } = data;
  const { clampPx, LIMIT } = geometry;
  const geo = geometry.plane(W, H);
  canvas.width = W * dpr; canvas.height = H * dpr;
  canvas.style.width = W + 'px'; canvas.style.height = H + 'px';
  const g = canvas.getContext('2d');

  // Everything but the current block, for one view.
  function drawStatic(g, view) {
    const sx = (x) => geo.sx(view, x), sy = (y) => geo.sy(view, y);
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.fillStyle = '#f1dada';
    g.fillRect(0, 0, W, H);
    const region = run.geometry(view, W, H);
    if (region.feasible.length > 2) {
      g.fillStyle = '#ffffff';
      g.beginPath();
      region.feasible.forEach((p, i) => (i ? g.lineTo(p[0], p[1]) : g.moveTo(p[0], p[1])));
      g.closePath(); g.fill();
    }
    g.lineWidth = 1; g.strokeStyle = '#9cb6d3';
    g.beginPath();
    for (const segments of region.contours) {
      for (const [x0, y0, x1, y1] of segments) { g.moveTo(x0, y0); g.lineTo(x1, y1); }
    }
    g.stroke();
    g.lineWidth = 1.5; g.strokeStyle = '#b22';
    g.beginPath();
    for (const [x0, y0, x1, y1] of region.boundaries) { g.moveTo(x0, y0); g.lineTo(x1, y1); }
    g.stroke();
    if (previous && previous.xs.length) {
      g.lineWidth = 1.5; g.strokeStyle = '#1f6e6e'; g.setLineDash([5, 3]);
      g.beginPath();
      previous.xs.forEach((x, i) => {
        const X = clampPx(sx(x)), Y = clampPx(sy(previous.ys[i]));
        if (i) g.lineTo(X, Y); else g.moveTo(X, Y);
      });
      g.stroke(); g.setLineDash([]);
    }
    if (K === 0) return;

    // The path: probes from the point before, pattern moves from their base point, returns to base.
    const probes = new Path2D(), patterns = new Path2D(), returns = new Path2D();
    let lastX = clampPx(sx(px(0))), lastY = clampPx(sy(py(0)));
    // A long run comes back to nearly the same pixels again and again: a dot within half a pixel
    // of the last one drawn, and a segment within a quarter pixel, add nothing to the drawing.
    let dotX = NaN, dotY = NaN;
    const tiny = (x0, y0, x1, y1) => Math.abs(x1 - x0) < 0.25 && Math.abs(y1 - y0) < 0.25;
    g.fillStyle = '#333';
    for (let i = 0; i < K; i++) {
      if (!hasPoint(i)) continue;
      const x = clampPx(sx(px(i))), y = clampPx(sy(py(i)));
      const kind = C.kind[i];
      if (kind === PATTERN) {
        const x0 = clampPx(sx(bx(i))), y0 = clampPx(sy(by(i)));
        if (geo.segmentVisible(x0, y0, x, y)) {
          patterns.moveTo(x0, y0); patterns.lineTo(x, y);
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
        if (geo.segmentVisible(lastX, lastY, x, y)) { returns.moveTo(lastX, lastY); returns.lineTo(x, y); }
      } else if (kind === PROBE && geo.segmentVisible(lastX, lastY, x, y)) {
        probes.moveTo(lastX, lastY); probes.lineTo(x, y);
      }
      if (x >= -2 && x <= W + 2 && y >= -2 && y <= H + 2
          && (Math.abs(x - dotX) >= 0.5 || Math.abs(y - dotY) >= 0.5)) {
        g.fillRect(x - 1.5, y - 1.5, 3, 3);
        dotX = x; dotY = y;
      }
      lastX = x; lastY = y;
    }
    g.lineWidth = 1; g.strokeStyle = '#666'; g.stroke(probes);
    g.lineWidth = 2; g.strokeStyle = '#e07b00'; g.stroke(patterns);
    g.lineWidth = 1.5; g.strokeStyle = '#7a3fc0'; g.setLineDash([5, 4]); g.stroke(returns);
    g.setLineDash([]);

    const sX = sx(px(0)), sY = sy(py(0));
    g.fillStyle = '#090'; g.fillRect(sX - 5, sY - 5, 10, 10);
    const fX = sx(bx(K - 1)), fY = sy(by(K - 1));
    g.strokeStyle = '#0050ff'; g.lineWidth = 2.5;
    g.beginPath(); g.moveTo(fX, fY - 8); g.lineTo(fX + 8, fY); g.lineTo(fX, fY + 8);
    g.lineTo(fX - 8, fY); g.closePath(); g.stroke();
  }

  const layer = document.createElement('canvas');
  layer.width = canvas.width; layer.height = canvas.height;
  let layerView = null;

  // The view's drawing, then the current block `current`: a red ring and, around it, the square
  // the step spans.
  function draw(view, current) {
    if (!layerView || layerView.cx !== view.cx || layerView.cy !== view.cy || layerView.w !== view.w) {
      drawStatic(layer.getContext('2d'), view);
      layerView = { ...view };
    }
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.drawImage(layer, 0, 0);
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    if (K === 0) return;
    const cX = geo.sx(view, markX(current)), cY = geo.sy(view, markY(current));
    const half = Math.abs(C.step[current]) * W / view.w;
    if (half >= 3 && half < LIMIT) {
      g.strokeStyle = 'rgba(255,0,0,0.55)'; g.lineWidth = 1; g.setLineDash([3, 3]);
      g.strokeRect(cX - half, cY - half, 2 * half, 2 * half); g.setLineDash([]);
    }
    g.fillStyle = '#ff0000';
    g.beginPath(); g.arc(cX, cY, 3.5, 0, 2 * Math.PI); g.fill();
    g.strokeStyle = '#ff0000'; g.lineWidth = 2;
    g.beginPath(); g.arc(cX, cY, 8, 0, 2 * Math.PI); g.stroke();
  }

  return { draw };
}

hj.plane = { createPlane };
if (typeof module !== 'undefined') module.exports = hj.plane;
})(globalThis.hjsearch = globalThis.hjsearch || {});
