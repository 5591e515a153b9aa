'use strict';
// Runs the engine module on runs given as JSON, all in this one process, and prints what each
// gave as one JSON line: its error and texts, or the SHA-256 of its trace and report for a run
// asked so, and whether its kept blocks give the same lines as its trace.
//
//     node engine_runs.js ENGINE.js RUNS.json
// RUNS.json: [{"input": "2\n5\n5\n2\n", "digest": false}, ...]; an entry {"view": [cx, cy,
// width, pixelsWide, pixelsHigh, extraLevel]} asks for the geometry of that view instead.
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [enginePath, runsPath] = process.argv.slice(2);
const createHjEngine = require(path.resolve(enginePath));

// Each probe's trials as the search's rules make them: +step first, -step when that failed; the
// one the coordinate moved to is the block's point and value; a trial that failed is not below
// the value the probe ended with. Only comparisons: the numbers are the engine's. The first
// block that breaks them, or null.
function wrongTrials(m) {
  const count = m._hj_kept_blocks();
  const n = m._hj_variable_count();
  for (let i = 0; i < count; i++) {
    const p = m._hj_block(i) / 8;
    const b = Array.from(m.HEAPF64.subarray(p, p + 10 + 2 * n));
    const t = m._hj_trials(i) / 8;
    const trials = Array.from(m.HEAPF64.subarray(t + 1, t + 1 + 2 * m.HEAPF64[t]));
    const [kind, k, outcome, value] = [b[1], b[2], b[3], b[8]];
    const moved = b[10 + k - 1];
    let ok;
    if (kind !== 1) {
      ok = trials.length === 0;
    } else if (outcome === 1) {
      ok = trials.length === 2 && trials[0] === moved && trials[1] === value;
    } else if (outcome === 2) {
      ok = trials.length === 4 && trials[2] === moved && trials[3] === value && trials[1] > value;
    } else {
      ok = trials.length === 4 && trials[1] >= value && trials[3] >= value;
    }
    if (!ok) return {block: b, trials};
  }
  return null;
}

createHjEngine().then((m) => {
  const runs = JSON.parse(fs.readFileSync(runsPath, 'utf8'));
  for (const run of runs) {
    if (run.view) {
      const count = m._hj_view(...run.view);
      const p = m._hj_view_data() / 8;
      process.stdout.write(JSON.stringify({view: Array.from(m.HEAPF64.subarray(p, p + count))}) + '\n');
      continue;
    }
    const bytes = Buffer.from(run.input, 'utf8');
    const at = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, at);
    const started = process.hrtime.bigint();
    const code = m._hj_run(at, bytes.length, 1);
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    m._free(at);
    const trace = m.UTF8ToString(m._hj_trace());
    const report = m.UTF8ToString(m._hj_report());
    const out = {
      code,
      message: m.UTF8ToString(m._hj_error_message()),
      explanation: m.UTF8ToString(m._hj_explanation()),
      totalBlocks: m._hj_total_blocks(),
      kept: m._hj_kept_blocks(),
      ms,
    };
    // The kept blocks' own lines, one after another, are the trace: the whole of it while
    // nothing was thinned, else its beginning up to the first block left out.
    let joined = '';
    const count = m._hj_kept_blocks();
    for (let i = 0; i < count; i++) {
      const p = m._hj_block(i) / 8;
      if (m.HEAPF64[p] !== i + 1) break;
      joined += m.UTF8ToString(m._hj_block_lines(i));
    }
    out.blocksAreTrace = count === m._hj_total_blocks() ? joined === trace : trace.startsWith(joined);
    out.wrongTrials = wrongTrials(m);
    if (run.digest) {
      out.digest = crypto.createHash('sha256').update(trace + report, 'utf8').digest('hex');
    } else {
      out.trace = trace;
      out.report = report;
    }
    process.stdout.write(JSON.stringify(out) + '\n');
  }
});
