// The plane's views for a drawing of width × height pixels: where a point of a view lands, and how zoom,
// pan and following the step change a view (the contours, region and ticks are the engine's).
// A view is its centre (cx, cy) and its width w in units of x1; its scale is the same along both
// axes.
(function (hj) {
'use strict';

const LIMIT = 1e6;  // screen coordinates are kept in a range the canvas draws exactly
const clampPx = (v) => Math.max(-LIMIT, Math.min(LIMIT, v));

// The part of the segment from (x0, y0) to (x1, y1) within `m` pixels of a width × height drawing, or null
// when it misses it: a canvas strokes a line of a million pixels, most of it unseen, slowly. Each
// end is moved onto the edge from the other, which lies near the drawing after the first pass,
// so that a far end (a view zoomed far in) costs little precision.
function clipSegment(x0, y0, x1, y1, width, height, m = 4) {
  // The end p moved toward q onto the rectangle when it lies outside; null when the line misses.
  const pull = (p, q) => {
    let enter = 0, t = 1;
    for (let k = 0; k < 2; k++) {
      const d = p[k] - q[k], lo = -m, hi = (k ? height : width) + m;
      if (d === 0) { if (q[k] < lo || q[k] > hi) return null; continue; }
      const a = (lo - q[k]) / d, b = (hi - q[k]) / d;
      enter = Math.max(enter, Math.min(a, b));
      t = Math.min(t, Math.max(a, b));
    }
    if (enter > t) return null;
    return t === 1 ? p : [q[0] + t * (p[0] - q[0]), q[1] + t * (p[1] - q[1])];
  };
  let a = [x0, y0], b = [x1, y1];
  for (let pass = 0; pass < 2 && a && b; pass++) {
    a = pull(a, b);
    b = a && pull(b, a);
  }
  return a && b ? [a[0], a[1], b[0], b[1]] : null;
}

function plane(width, height) {
  const sx = (v, x) => width / 2 + (x - v.cx) * width / v.w;
  const sy = (v, y) => height / 2 - (y - v.cy) * width / v.w;

  // Whether a segment may cross the drawing: false when both ends lie beyond one of its edges.
  function segmentVisible(x0, y0, x1, y1) {
    return !((x0 < 0 && x1 < 0) || (x0 > width && x1 > width) || (y0 < 0 && y1 < 0) || (y0 > height && y1 > height));
  }

  // The view zoomed in by `factor` about the pixel (ax, ay), which keeps its point; the width
  // stays within what doubles resolve about the centre and below 1E30.
  function zoomed(v, factor, ax = width / 2, ay = height / 2) {
    const w = Math.min(1e30, Math.max(v.w / factor,
      1e-13 * Math.max(1, Math.abs(v.cx), Math.abs(v.cy))));
    const x = v.cx + (ax - width / 2) * v.w / width, y = v.cy - (ay - height / 2) * v.w / width;
    return { cx: x - (ax - width / 2) * w / width, cy: y + (ay - height / 2) * w / width, w };
  }

  // The view moved with the drawing by (dx, dy) pixels.
  function panned(v, dx, dy) {
    return { cx: v.cx - dx * v.w / width, cy: v.cy + dy * v.w / width, w: v.w };
  }

  // The view that follows a block at (x, y) with the step `step`: unchanged while the point lies
  // in its middle part and its width is within 3 times 40 steps, else centred on the point.
  function followed(v, x, y, step) {
    const wanted = step > 0 ? step * 40 : v.w;
    const inside = Math.abs(sx(v, x) - width / 2) < width * 0.3 && Math.abs(sy(v, y) - height / 2) < height * 0.3;
    if (!inside || v.w > wanted * 3 || v.w < wanted / 3) return { cx: x, cy: y, w: wanted };
    return v;
  }

  return { width, height, sx, sy, segmentVisible, zoomed, panned, followed };
}

hj.geometry = { LIMIT, clampPx, clipSegment, plane };
if (typeof module !== 'undefined') module.exports = hj.geometry;
})(globalThis.hjsearch = globalThis.hjsearch || {});
