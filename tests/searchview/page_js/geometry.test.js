// The plane's views: where points land, zoom, pan and following.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const geometry = require('../../../searchview/page/geometry.js');

const width = 800, height = 600;
const planeGeometry = geometry.plane(width, height);
const world = (v, p) => [v.cx + (p[0] - width / 2) * v.w / width, v.cy - (p[1] - height / 2) * v.w / width];
const close = (a, b, tolerance, what) =>
  assert.ok(Math.abs(a - b) <= tolerance, `${what}: ${a} is not ${b} within ${tolerance}`);

test('a view maps its centre to the middle, x1 rightwards and x2 upwards at one scale', () => {
  const v = { cx: 3, cy: 1, w: 10 };
  assert.deepEqual([planeGeometry.sx(v, 3), planeGeometry.sy(v, 1)], [400, 300]);
  assert.deepEqual([planeGeometry.sx(v, 4), planeGeometry.sy(v, 2)], [480, 220]);
  assert.deepEqual(world(v, [480, 220]), [4, 2]);
  assert.equal(geometry.clampPx(-1e300), -geometry.LIMIT);
  assert.equal(geometry.clampPx(12.5), 12.5);
});

test('zoom keeps the point under the pointer, within the widths doubles resolve', () => {
  const v = { cx: 3, cy: 1, w: 10 };
  for (const [factor, at] of [[1.5, [400, 300]], [1.25, [200, 450]], [1 / 1.25, [799, 0]]]) {
    const z = planeGeometry.zoomed(v, factor, at[0], at[1]);
    close(z.w, v.w / factor, 1e-12, 'width');
    const [a, b] = [world(v, at), world(z, at)];
    close(b[0], a[0], 1e-12, 'x1 under the pointer');
    close(b[1], a[1], 1e-12, 'x2 under the pointer');
  }
  assert.deepEqual(planeGeometry.zoomed(v, 1.5), planeGeometry.zoomed(v, 1.5, width / 2, height / 2));
  close(planeGeometry.zoomed({ cx: 1e6, cy: 0, w: 1e-6 }, 1e6).w, 1e-7, 1e-20, 'the least width');
  assert.equal(planeGeometry.zoomed({ cx: 0.5, cy: 0, w: 1e-12 }, 100).w, 1e-13);
  assert.equal(planeGeometry.zoomed({ cx: 0, cy: 0, w: 1e29 }, 1e-3).w, 1e30);
});

test('a pan moves the plane with the pointer', () => {
  const v = { cx: 3, cy: 1, w: 8 };
  assert.deepEqual(planeGeometry.panned(v, 100, 40), { cx: 2, cy: 1.4, w: 8 });
  assert.deepEqual(planeGeometry.panned(v, 0, 0), v);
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
    assert.deepEqual(planeGeometry.followed(v, x, y, step), expected, `(${x}, ${y}) step ${step}`);
  }
});

test('a segment is drawn unless both ends lie beyond one edge', () => {
  const cases = [[[10, 10, 20, 20], true], [[-5, 10, 900, 10], true], [[-5, 10, -1, 500], false],
    [[801, 0, 900, 600], false], [[0, -1, 800, -5], false], [[0, 601, 10, 700], false],
    [[-10, -10, 810, 610], true]];
  for (const [s, visible] of cases) assert.equal(planeGeometry.segmentVisible(...s), visible, s.join());
});

test('a segment is cut to the part that crosses the drawing, along its own line', () => {
  const clip = (...s) => geometry.clipSegment(...s, width, height);
  const cases = [
    // the segment, the part within 4 pixels of the drawing (null: none)
    [[400, 300, 500, 350], [400, 300, 500, 350]],
    [[-1e9, 300, 400, 300], [-4, 300, 400, 300]],
    [[-1e9, -1e9, 1e9, 1e9], [-4, -4, 604, 604]],
    [[-100, 700, 900, -100], [20, 604, 780, -4]],
    [[-50, 650, 850, -150], [1.75, 604, 685.75, -4]],
    [[-100, -100, -50, 700], null],   // beside the drawing, across its height
    [[900, 0, 1000, 100], null],
    [[-1e9, -1e9, -1e9 + 1, 1e9], null],
    [[1e15, 3e15, -1e15, -1e15], null],  // far both ways, passing beside it
  ];
  for (const [segment, part] of cases) assert.deepEqual(clip(...segment), part, String(segment));
  // Ends far out (a view zoomed far in) keep the line where it crosses: y = 2x + 300.
  const [x0, y0, x1, y1] = clip(1e15, 2e15 + 300, -1e15, -2e15 + 300);
  for (const [x, y] of [[x0, y0], [x1, y1]]) close(y, 2 * x + 300, 1e-3, 'on the line');
  assert.deepEqual([x0, y0, x1, y1].map(Math.round), [152, 604, -4, 292]);
});
