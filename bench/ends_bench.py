"""The ends of a grid of starts: runs per second per core for a 200 x 200 grid at step 1, native
(hjsearch --ends) and in the engine under node (hj_run_end, the same starts), and the speed-up of
--part pieces under GNU parallel -j JOBS against one job, the pieces joined checked byte for byte.
The figures are of a machine others may share: run it on a quiet one.

    python3 bench/ends_bench.py --binary build/release/app/hjsearch \\
        --engine build/release/engine/hjengine.js [--node node] [--jobs N] [--repeat 3]
"""

import argparse
import os
import subprocess
import tempfile
import time

GRID = "x1=0:9.95:200,x2=0:9.95:200,step=1"
# 400,000 starts at ten steps, with a tail of runs of tens of thousands of blocks.
SPREAD_GRID = "x1=0:9.95:200,x2=0:9.95:200,step=0.1:1:10"

NODE_TIMER = r"""
const createHjEngine = require(require('path').resolve(process.argv[1]));
const fs = require('fs');
const starts = fs.readFileSync(process.argv[2], 'utf8').trim().split('\n').map((l) => l.split('\t'));
const repeat = Number(process.argv[3]);
createHjEngine().then((m) => {
  const inputs = starts.map(([text]) => {
    const bytes = Buffer.from(text.replace(/;/g, '\n'), 'utf8');
    const at = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, at);
    return [at, bytes.length];
  });
  let best = Infinity;
  let ends = [];
  for (let r = 0; r < repeat; r++) {
    ends = [];
    const start = process.hrtime.bigint();
    for (const [at, length] of inputs) {
      const p = m._hj_run_end(at, length);
      ends.push(m.HEAPF64[p / 8 + 3] + ',' + m.HEAPF64[p / 8 + 4] + ',' +
                m.UTF8ToString(m._hj_end_class_text()));
    }
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
  }
  const wrong = ends.filter((e, i) => e !== starts[i][1]).length;
  console.log(best + ' ' + wrong);
});
"""


def timed(command, repeat, **kwargs):
    best, output = float("inf"), None
    for _ in range(repeat):
        start = time.perf_counter()
        output = subprocess.run(command, capture_output=True, check=True, **kwargs).stdout
        best = min(best, time.perf_counter() - start)
    return best, output


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--engine")
    parser.add_argument("--node", default="node")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    print(f"{os.cpu_count()} processors; measured with {args.jobs} jobs; load average "
          f"{os.getloadavg()[0]:.1f} before")

    seconds, table = timed([binary, "--ends", GRID], args.repeat)
    rows = table.decode().strip().split("\n")[1:]
    print(f"native, {GRID}: {len(rows)} runs in {seconds:.3f} s, "
          f"{len(rows) / seconds:,.0f} runs per second on one core")

    if args.engine:
        with tempfile.NamedTemporaryFile("w", suffix=".txt") as starts:
            for row in rows:
                f = row.split(",")
                starts.write(f"2;{f[0]};{f[1]};{f[2]}\t{f[6]},{f[7]},{f[8]}\n")
            starts.flush()
            out = subprocess.run([args.node, "-e", NODE_TIMER, os.path.abspath(args.engine),
                                  starts.name, str(args.repeat)], capture_output=True, text=True,
                                 check=True).stdout.split()
        engine_seconds, wrong = float(out[0]), int(out[1])
        print(f"engine under node: {len(rows)} runs in {engine_seconds:.3f} s, "
              f"{len(rows) / engine_seconds:,.0f} runs per second on one core, "
              f"{seconds / engine_seconds:.2f} of the native speed; "
              f"{wrong} ends differ from the native ones")

    one, whole = timed([binary, "--ends", SPREAD_GRID], 1)
    pieces = 8 * args.jobs
    spread, joined = timed(["parallel", "--will-cite", "-k", "-j", str(args.jobs), binary,
                            "--ends", SPREAD_GRID, "--part", "{}/" + str(pieces), ":::"]
                           + [str(i) for i in range(1, pieces + 1)], 1)
    speedup = one / spread
    print(f"{SPREAD_GRID}: one job {one:.2f} s, {pieces} pieces under parallel -j {args.jobs} "
          f"{spread:.2f} s: speed-up {speedup:.2f} ({speedup / args.jobs:.2f} x the jobs; goal "
          f"0.8); pieces joined {'equal' if joined == whole else 'DIFFERENT from'} the whole; "
          f"load average {os.getloadavg()[0]:.1f} after")


if __name__ == "__main__":
    main()
