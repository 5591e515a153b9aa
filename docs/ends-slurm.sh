#!/bin/sh
# The ends of a grid of starts over a Slurm job array: one piece of the grid per task, joined in
# order once every task is done.
#
#   sbatch --array=1-64 docs/ends-slurm.sh 'x1=0:9.95:200,x2=0:9.95:200,step=1' results
#   # when the array has finished:
#   cat results/piece-*.csv > ends.csv      (the pieces' names sort in order)
#
# Each task writes results/piece-NNNNNN.csv for its piece; a task that fails leaves no piece file,
# so that a joined file is never short without it being seen: count the pieces before joining.
# Use some 8 pieces per core of the array: the heavy starts then spread over the tasks.
#SBATCH --job-name=hjsearch-ends
#SBATCH --cpus-per-task=1
#SBATCH --output=hjsearch-ends-%A_%a.log
set -eu

grid=${1:?the grid, as hjsearch --ends reads it}
folder=${2:-results}
pieces=${SLURM_ARRAY_TASK_COUNT:?run this with sbatch --array=1-N}
piece=${SLURM_ARRAY_TASK_ID:?run this with sbatch --array=1-N}
# A grid's pieces are numbered from 1; an array given as --array=0-N would shift them.
min=${SLURM_ARRAY_TASK_MIN:-1}
index=$((piece - min + 1))

mkdir -p -- "$folder"
name=$(printf '%s/piece-%06d.csv' "$folder" "$index")
# Written under a temporary name and renamed when whole.
hjsearch --ends "$grid" --part "$index/$pieces" > "$name.part"
mv -- "$name.part" "$name"
