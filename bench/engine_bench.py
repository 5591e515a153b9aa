"""The engine module under node against the same run built natively: the best of five runs of
the long search and its block record, without and with the whole trace kept as text, in ms.

    python3 bench/engine_bench.py --engine build/bench/engine/hjengine.js \\
        --native build/bench/bench/engine_native [--node node] [--cpu 3]
"""

import argparse
import subprocess

LONG_RUN = "2\n53\n83\n13.1899\n"

NODE_TIMER = r"""
const createHjEngine = require(require('path').resolve(process.argv[1]));
const [lines, keepTrace] = [process.argv[2], Number(process.argv[3])];
createHjEngine().then((m) => {
  const bytes = Buffer.from(lines, 'utf8');
  const at = m._malloc(bytes.length + 1);
  m.HEAPU8.set(bytes, at);
  let best = Infinity;
  for (let i = 0; i < 5; i++) {
    const start = process.hrtime.bigint();
    m._hj_run(at, bytes.length, keepTrace);
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e6);
  }
  console.log(best.toFixed(1));
});
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--node", default="node")
    parser.add_argument("--cpu", type=int, help="pin both to this CPU")
    args = parser.parse_args()
    pin = ["taskset", "-c", str(args.cpu)] if args.cpu is not None else []
    print("long run %r: best of five, ms" % LONG_RUN)
    for keep, what in ((0, "search and record"), (1, "search, record and trace text")):
        native = float(subprocess.run(pin + [args.native, LONG_RUN, str(keep)], check=True,
                                      capture_output=True, text=True).stdout)
        node = float(subprocess.run(pin + [args.node, "-e", NODE_TIMER, args.engine, LONG_RUN,
                                           str(keep)], check=True, capture_output=True,
                                    text=True).stdout)
        print("  %-31s native %7.1f  node %7.1f  ratio %.2f" % (what, native, node, node / native))


if __name__ == "__main__":
    main()
