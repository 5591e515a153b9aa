'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { createPlayer, MOST_BEHIND } = require('../../../searchview/page/play.js');

// A player over a run of `total` blocks, with frames run by hand: frame(ms) runs the frame asked
// for, at that time on the clock.
function fixture(total, speed) {
  let asked = null, clock = 0, ids = 0;
  const state = { current: 0, draws: [], changes: [] };
  const player = createPlayer({
    speed: () => speed,
    advance: (n) => {
      state.current = Math.min(total - 1, state.current + n);
      state.draws.push(n);
      return state.current < total - 1;
    },
    rewind: () => { if (state.current >= total - 1) state.current = 0; },
    changed: (playing, stopped) => state.changes.push([playing, stopped]),
  }, {
    request: (f) => { asked = { f, id: ++ids }; return ids; },
    cancel: (id) => { if (asked && asked.id === id) asked = null; },
    now: () => clock,
  });
  const frame = (ms) => {
    clock = ms;
    const f = asked;
    asked = null;
    if (f) f.f(ms);
    return f !== null;
  };
  return { player, state, frame, pending: () => asked !== null };
}

test('each frame advances the blocks the time and the speed ask, in one draw', () => {
  const { player, state, frame } = fixture(100000, 1000);
  player.start();
  for (let i = 1; i <= 60; i++) frame(i * 1000 / 60);
  // 60 frames of a second at 1000 blocks a second: 1000 blocks, 16 or 17 a frame, one draw each.
  assert.strictEqual(state.current, 1000);
  assert.strictEqual(state.draws.length, 60);
  assert.ok(state.draws.every((n) => n === 16 || n === 17), String(state.draws));
});

test('at a slow speed a frame may advance nothing, and draws nothing', () => {
  const { player, state, frame } = fixture(100, 2);
  player.start();
  for (let i = 1; i <= 60; i++) frame(i * 1000 / 60);
  assert.strictEqual(state.current, 2);
  assert.deepStrictEqual(state.draws, [1, 1]);
});

test('a pause stops play before the next frame; the block stays', () => {
  const { player, state, frame, pending } = fixture(100000, 1000);
  player.start();
  frame(16); frame(33);
  const at = state.current;
  player.toggle();
  assert.ok(!player.playing() && !pending());
  assert.ok(!frame(50) && !frame(66));
  assert.strictEqual(state.current, at);
  assert.deepStrictEqual(state.changes, [[true, false], [false, true]]);
});

test('play stops at the last block, and starts again from the first', () => {
  const { player, state, frame } = fixture(10, 1000);
  player.start();
  frame(100);
  assert.strictEqual(state.current, 9);
  assert.ok(!player.playing());
  assert.deepStrictEqual(state.changes.at(-1), [false, true]);
  player.start();
  assert.strictEqual(state.current, 0);
  assert.ok(player.playing());
});

test('a long gap between frames (a hidden tab) is not caught up at once', () => {
  const { player, state, frame } = fixture(1000000, 1000);
  player.start();
  frame(60000);
  assert.strictEqual(state.current, MOST_BEHIND * 1000);
});
