// The plane's geometry for a drawing of W × H pixels: where a point of a view lands, the contour
// lines and the feasible region of a view, and how zoom, pan and following the step change a
// view. A view is its centre (cx, cy) and its width w in units of x1; its scale is the same along
// both axes.
(function (hj) {
'use strict';

const LIMIT = 1e6;  // screen coordinates are kept in a range the canvas draws exactly
const clampPx = (v) => Math.max(-LIMIT, Math.min(LIMIT, v));

// The least round number (1, 2 or 5 times a power of ten) not below `raw`.
function roundSpacing(raw) {
  let power = Math.pow(10, Math.floor(Math.log10(raw)));
  if (power * 10 <= raw) power *= 10;
  if (power > raw) power /= 10;
  const m = raw / power;
  return (m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10) * power;
}

// The contour lines of a view, as the picture has them: the value relative to the centre's on a
// grid of cells, the levels at a round spacing, the found value's level, linear crossings.
const CELLS_X = 200, CELLS_Y = 150, MAX_LEVELS = 40;
const CASES = [[], [3, 0], [0, 1], [3, 1], [1, 2], [3, 0, 1, 2], [0, 2], [3, 2], [3, 2], [0, 2],
  [0, 1, 2, 3], [1, 2], [3, 1], [0, 1], [3, 0], []];

function plane(W, H) {
  const sx = (v, x) => W / 2 + (x - v.cx) * W / v.w;
  const sy = (v, y) => H / 2 - (y - v.cy) * W / v.w;

  // The lines of the levels, each a list of segments [[x0, y0], [x1, y1]] in pixels.
  function contourLines(v, extraLevel) {
    const c1 = v.cx, c2 = v.cy;
    const a1 = 6 * c1 + 4 * c2, a2 = 4 * c1 + 10 * c2;
    const centre = 3 * c1 * c1 + 4 * c1 * c2 + 5 * c2 * c2;
    const unit = v.w / W;
    const grid = new Float64Array((CELLS_X + 1) * (CELLS_Y + 1));
    let lo = Infinity, hi = -Infinity;
    for (let j = 0; j <= CELLS_Y; j++) {
      for (let i = 0; i <= CELLS_X; i++) {
        const d1 = (i * W / CELLS_X - W / 2) * unit;
        const d2 = (H / 2 - j * H / CELLS_Y) * unit;
        const value = a1 * d1 + a2 * d2 + 3 * d1 * d1 + 4 * d1 * d2 + 5 * d2 * d2;
        grid[j * (CELLS_X + 1) + i] = value;
        lo = Math.min(lo, value); hi = Math.max(hi, value);
      }
    }
    const levels = [];
    if (hi > lo && isFinite(hi - lo)) {
      const spacing = roundSpacing((hi - lo) / 12);
      const first = Math.max(1, Math.ceil((centre + lo) / spacing));
      const last = Math.floor((centre + hi) / spacing);
      for (let k = first; k <= last && levels.length < MAX_LEVELS; k++) levels.push(k * spacing - centre);
      const extra = extraLevel - centre;
      if (extraLevel >= 0 && extra > lo && extra < hi) levels.push(extra);
    }
    const cw = W / CELLS_X, ch = H / CELLS_Y;
    const lines = [];
    for (const level of levels) {
      const segments = [];
      for (let j = 0; j < CELLS_Y; j++) {
        for (let i = 0; i < CELLS_X; i++) {
          const r = j * (CELLS_X + 1) + i;
          const vs = [grid[r] - level, grid[r + 1] - level, grid[r + CELLS_X + 2] - level,
            grid[r + CELLS_X + 1] - level];
          const index = (vs[0] > 0) | (vs[1] > 0) << 1 | (vs[2] > 0) << 2 | (vs[3] > 0) << 3;
          const edges = CASES[index];
          if (!edges.length) continue;
          const cx = [i * cw, (i + 1) * cw, (i + 1) * cw, i * cw];
          const cy = [j * ch, j * ch, (j + 1) * ch, (j + 1) * ch];
          const cross = (e) => {
            const a = e, b = (e + 1) % 4, t = vs[a] / (vs[a] - vs[b]);
            return [cx[a] + t * (cx[b] - cx[a]), cy[a] + t * (cy[b] - cy[a])];
          };
          for (let e = 0; e < edges.length; e += 2) segments.push([cross(edges[e]), cross(edges[e + 1])]);
        }
      }
      lines.push(segments);
    }
    return lines;
  }

  // The feasible part of the view as a polygon, and the boundary lines across it, in pixels.
  function feasibleRegion(v) {
    const hw = v.w / 2, hh = v.w * H / W / 2;
    const rect = [[-hw, hh], [hw, hh], [hw, -hh], [-hw, -hh]];
    const constraints = [[1, 0, -v.cx], [0, 1, -v.cy], [1, 1, (4 - v.cx) - v.cy]];
    const pixel = (d) => [W / 2 + d[0] * W / v.w, H / 2 - d[1] * W / v.w];
    let polygon = rect;
    const boundaries = [];
    for (const [a, b, k] of constraints) {
      const clip = (input, crossings) => {
        const out = [];
        for (let i = 0; i < input.length; i++) {
          const p = input[i], q = input[(i + 1) % input.length];
          const sp = a * p[0] + b * p[1] - k, sq = a * q[0] + b * q[1] - k;
          if (sp >= 0) out.push(p);
          if ((sp >= 0) !== (sq >= 0)) {
            const t = sp / (sp - sq);
            const c = [p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])];
            out.push(c);
            if (crossings) crossings.push(c);
          }
        }
        return out;
      };
      const crossings = [];
      clip(rect, crossings);
      if (crossings.length === 2) boundaries.push([pixel(crossings[0]), pixel(crossings[1])]);
      polygon = clip(polygon, null);
    }
    return { feasible: polygon.map(pixel), boundaries };
  }

  // Whether a segment may cross the drawing: false when both ends lie beyond one of its edges.
  function segmentVisible(x0, y0, x1, y1) {
    return !((x0 < 0 && x1 < 0) || (x0 > W && x1 > W) || (y0 < 0 && y1 < 0) || (y0 > H && y1 > H));
  }

  // The view zoomed in by `factor` about the pixel (ax, ay), which keeps its point; the width
  // stays within what doubles resolve about the centre and below 1E30.
  function zoomed(v, factor, ax = W / 2, ay = H / 2) {
    const w = Math.min(1e30, Math.max(v.w / factor,
      1e-13 * Math.max(1, Math.abs(v.cx), Math.abs(v.cy))));
    const x = v.cx + (ax - W / 2) * v.w / W, y = v.cy - (ay - H / 2) * v.w / W;
    return { cx: x - (ax - W / 2) * w / W, cy: y + (ay - H / 2) * w / W, w };
  }

  // The view moved with the drawing by (dx, dy) pixels.
  function panned(v, dx, dy) {
    return { cx: v.cx - dx * v.w / W, cy: v.cy + dy * v.w / W, w: v.w };
  }

  // The view that follows a block at (x, y) with the step `step`: unchanged while the point lies
  // in its middle part and its width is within 3 times 40 steps, else centred on the point.
  function followed(v, x, y, step) {
    const wanted = step > 0 ? step * 40 : v.w;
    const inside = Math.abs(sx(v, x) - W / 2) < W * 0.3 && Math.abs(sy(v, y) - H / 2) < H * 0.3;
    if (!inside || v.w > wanted * 3 || v.w < wanted / 3) return { cx: x, cy: y, w: wanted };
    return v;
  }

  return { W, H, sx, sy, contourLines, feasibleRegion, segmentVisible, zoomed, panned, followed };
}

hj.geometry = { LIMIT, clampPx, roundSpacing, plane };
if (typeof module !== 'undefined') module.exports = hj.geometry;
})(globalThis.hjsearch = globalThis.hjsearch || {});
