// The plane's geometry: where points land, zoom, pan and following, the feasible region and the
// contour lines of a view.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const geometry = require('../../../searchview/page/geometry.js');

const W = 800, H = 600;
const geo = geometry.plane(W, H);
const f = (x1, x2) => 3 * x1 * x1 + 4 * x1 * x2 + 5 * x2 * x2;
const world = (v, p) => [v.cx + (p[0] - W / 2) * v.w / W, v.cy - (p[1] - H / 2) * v.w / W];
const close = (a, b, tolerance, what) =>
  assert.ok(Math.abs(a - b) <= tolerance, `${what}: ${a} is not ${b} within ${tolerance}`);

test('round spacings: the least of 1, 2, 5 or 10 times a power of ten not below the value', () => {
  const cases = [[0.7, 1], [1, 1], [1.01, 2], [2, 2], [3, 5], [7, 10], [12, 20], [50, 50],
    [51, 100], [3e-9, 5e-9], [1.5e30, 2e30]];
  for (const [raw, spacing] of cases) close(geometry.roundSpacing(raw), spacing, spacing * 1e-12, raw);
});

test('a view maps its centre to the middle, x1 rightwards and x2 upwards at one scale', () => {
  const v = { cx: 3, cy: 1, w: 10 };
  assert.deepEqual([geo.sx(v, 3), geo.sy(v, 1)], [400, 300]);
  assert.deepEqual([geo.sx(v, 4), geo.sy(v, 2)], [480, 220]);
  assert.deepEqual(world(v, [480, 220]), [4, 2]);
  assert.equal(geometry.clampPx(-1e300), -geometry.LIMIT);
  assert.equal(geometry.clampPx(12.5), 12.5);
});

test('zoom keeps the point under the pointer, within the widths doubles resolve', () => {
  const v = { cx: 3, cy: 1, w: 10 };
  for (const [factor, at] of [[1.5, [400, 300]], [1.25, [200, 450]], [1 / 1.25, [799, 0]]]) {
    const z = geo.zoomed(v, factor, at[0], at[1]);
    close(z.w, v.w / factor, 1e-12, 'width');
    const [a, b] = [world(v, at), world(z, at)];
    close(b[0], a[0], 1e-12, 'x1 under the pointer');
    close(b[1], a[1], 1e-12, 'x2 under the pointer');
  }
  assert.deepEqual(geo.zoomed(v, 1.5), geo.zoomed(v, 1.5, W / 2, H / 2));
  close(geo.zoomed({ cx: 1e6, cy: 0, w: 1e-6 }, 1e6).w, 1e-7, 1e-20, 'the least width');
  assert.equal(geo.zoomed({ cx: 0.5, cy: 0, w: 1e-12 }, 100).w, 1e-13);
  assert.equal(geo.zoomed({ cx: 0, cy: 0, w: 1e29 }, 1e-3).w, 1e30);
});

test('a pan moves the plane with the pointer', () => {
  const v = { cx: 3, cy: 1, w: 8 };
  assert.deepEqual(geo.panned(v, 100, 40), { cx: 2, cy: 1.4, w: 8 });
  assert.deepEqual(geo.panned(v, 0, 0), v);
});

test('following keeps the view while the point is in its middle and its width fits the step', () => {
  const v = { cx: 3, cy: 1, w: 80 };
  const cases = [
    [3, 1, 2, v],                                // centred, 40 steps wide
    [10, 8, 2, v],                               // inside the middle 60 %
    [20, 1, 2, v],                               // 170 px off the middle along x1
    [40, 1, 2, { cx: 40, cy: 1, w: 80 }],        // 370 px: beyond it
    [3, 25, 2, { cx: 3, cy: 25, w: 80 }],        // 240 px along x2: beyond it
    [3, 1, 0.5, { cx: 3, cy: 1, w: 20 }],        // the view more than 3 times too wide
    [3, 1, 7, { cx: 3, cy: 1, w: 280 }],         // more than 3 times too narrow
    [3, 1, 0, v],                                // a zero step keeps the width
    [100, 1, 0, { cx: 100, cy: 1, w: 80 }],      // beyond the middle with a zero step
  ];
  for (const [x, y, step, expected] of cases) {
    assert.deepEqual(geo.followed(v, x, y, step), expected, `(${x}, ${y}) step ${step}`);
  }
});

test('a segment is drawn unless both ends lie beyond one edge', () => {
  const cases = [[[10, 10, 20, 20], true], [[-5, 10, 900, 10], true], [[-5, 10, -1, 500], false],
    [[801, 0, 900, 600], false], [[0, -1, 800, -5], false], [[0, 601, 10, 700], false],
    [[-10, -10, 810, 610], true]];
  for (const [s, visible] of cases) assert.equal(geo.segmentVisible(...s), visible, s.join());
});

test('the feasible region is the view clipped by the three constraints', () => {
  const feasible = ([x1, x2]) => x1 >= -1e-9 && x2 >= -1e-9 && x1 + x2 >= 4 - 1e-9;
  const cases = [
    [{ cx: 3, cy: 1, w: 10 }, 3],      // all three boundaries cross the view
    [{ cx: 10, cy: 10, w: 2 }, 0],     // feasible throughout
    [{ cx: -10, cy: -10, w: 2 }, 0],   // infeasible throughout
    [{ cx: 2, cy: 2, w: 1 }, 1],       // only x1 + x2 = 4 crosses
  ];
  for (const [v, boundaries] of cases) {
    const region = geo.feasibleRegion(v);
    assert.equal(region.boundaries.length, boundaries, JSON.stringify(v));
    for (const p of region.feasible) assert.ok(feasible(world(v, p)), `${p} in ${JSON.stringify(v)}`);
    for (const [p, q] of region.boundaries) {
      const [a, b] = [world(v, p), world(v, q)];
      // Each boundary lies on one of the lines x1 = 0, x2 = 0, x1 + x2 = 4.
      const on = (g) => Math.abs(g(a)) < 1e-9 && Math.abs(g(b)) < 1e-9;
      assert.ok(on((x) => x[0]) || on((x) => x[1]) || on((x) => x[0] + x[1] - 4), `${a} ${b}`);
    }
  }
  assert.equal(geo.feasibleRegion({ cx: 10, cy: 10, w: 2 }).feasible.length, 4);
  assert.equal(geo.feasibleRegion({ cx: -10, cy: -10, w: 2 }).feasible.length, 0);
  // Half the view about (0, 10) is feasible: the polygon is its right half.
  const half = geo.feasibleRegion({ cx: 0, cy: 10, w: 4 }).feasible;
  assert.deepEqual(half.map((p) => p[0]).sort((a, b) => a - b), [400, 400, 800, 800]);
});

test('the contour lines lie on their levels, at round spacings and the level found', () => {
  const cases = [
    { cx: 3, cy: 1, w: 10 },
    { cx: 53, cy: 83, w: 300 },
    { cx: 1e6, cy: 1e6, w: 1e-3 },     // deep: the levels are taken about the centre's value
  ];
  for (const v of cases) {
    const lines = geo.contourLines(v, 44);
    assert.ok(lines.length >= 5 && lines.length <= 41, `${lines.length} levels`);
    const centre = f(v.cx, v.cy);
    // Each line's value relative to the centre's, and the spread along it (a grid cell is 4 px).
    const levels = lines.map((segments) => {
      const values = segments.flat().map((p) => {
        const [x1, x2] = world(v, p);
        return f(x1, x2) - centre;
      });
      assert.ok(values.length > 0);
      return [Math.min(...values), Math.max(...values)];
    });
    const [lo, hi] = [Math.min(...levels.flat()), Math.max(...levels.flat())];
    for (const [a, b] of levels) assert.ok(b - a <= 0.02 * (hi - lo), `level from ${a} to ${b}`);
  }
  // Around the minimum found the level 44 is among them, as the ellipse through (3, 1).
  const v = { cx: 3, cy: 1, w: 10 };
  const found = geo.contourLines(v, 44).some((segments) => segments.some(([p]) => {
    const [x1, x2] = world(v, p);
    return Math.abs(f(x1, x2) - 44) < 0.1;
  }));
  assert.ok(found, 'no line at the level found');
  // A view too narrow for the doubles to tell values apart has no lines.
  assert.deepEqual(geo.contourLines({ cx: 0, cy: 0, w: 0 }, 44), []);
});
