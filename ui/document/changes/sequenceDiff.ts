/** A run of items the two sequences do not share: [oldStart, oldEnd) became [newStart, newEnd). */
export interface Hunk {
  readonly oldStart: number;
  readonly oldEnd: number;
  readonly newStart: number;
  readonly newEnd: number;
}

/**
 * The differences between two sequences (items compared with ===) as hunks in order, by
 * Myers' shortest edit script after trimming the common ends. Gives null
 * when more than `maxEdits` insertions and deletions would be needed: the
 * search costs about (length × edits), so a rewrite of a long text is
 * refused here and the caller settles for something coarser.
 */
export function diffSequences<T>(before: ArrayLike<T>, after: ArrayLike<T>, maxEdits: number): Hunk[] | null {
  let start = 0;
  let endOld = before.length;
  let endNew = after.length;
  while (start < endOld && start < endNew && before[start] === after[start]) start += 1;
  while (endOld > start && endNew > start && before[endOld - 1] === after[endNew - 1]) {
    endOld -= 1;
    endNew -= 1;
  }
  if (start === endOld && start === endNew) return [];
  if (start === endOld || start === endNew)
    return [{ oldStart: start, oldEnd: endOld, newStart: start, newEnd: endNew }];
  const pairs = myersMatches(before, after, start, endOld, start, endNew, maxEdits);
  if (!pairs) return null;
  return hunksBetween(pairs, start, endOld, start, endNew);
}

/**
 * The matched positions of the shortest edit script between
 * before[o0, o1) and after[n0, n1), as runs [oldIndex, newIndex, length] in
 * order, or null past `maxEdits`. Each round keeps only the furthest reach of
 * its 2d+1 diagonals, so the memory is (edits²), not (length × edits).
 */
function myersMatches<T>(
  before: ArrayLike<T>,
  after: ArrayLike<T>,
  o0: number,
  o1: number,
  n0: number,
  n1: number,
  maxEdits: number,
): number[][] | null {
  const n = o1 - o0;
  const m = n1 - n0;
  const limit = Math.min(n + m, Math.max(maxEdits, 0));
  // rounds[d][k + d] = the furthest old offset reached on diagonal k after d edits.
  const rounds: Int32Array[] = [];
  let previous = new Int32Array(1);
  for (let d = 0; d <= limit; d += 1) {
    const reach = new Int32Array(2 * d + 1);
    for (let k = -d; k <= d; k += 2) {
      // Down (an insertion) from diagonal k+1, or right (a deletion) from k-1.
      const fromAbove = k === -d || (k !== d && at(previous, d - 1, k - 1) < at(previous, d - 1, k + 1));
      let x = d === 0 ? 0 : fromAbove ? at(previous, d - 1, k + 1) : at(previous, d - 1, k - 1) + 1;
      let y = x - k;
      while (x < n && y < m && before[o0 + x] === after[n0 + y]) {
        x += 1;
        y += 1;
      }
      reach[k + d] = x;
      if (x >= n && y >= m) {
        rounds.push(reach);
        return backtrack(rounds, n, m, o0, n0);
      }
    }
    rounds.push(reach);
    previous = reach;
  }
  return null;
}

function at(reach: Int32Array, d: number, k: number): number {
  return reach[k + d] ?? -1;
}

// Walks the rounds back from the end, collecting the diagonal runs.
function backtrack(rounds: Int32Array[], n: number, m: number, o0: number, n0: number): number[][] {
  const runs: number[][] = [];
  let x = n;
  let y = m;
  for (let d = rounds.length - 1; d > 0; d -= 1) {
    const previous = rounds[d - 1] as Int32Array;
    const k = x - y;
    const fromAbove = k === -d || (k !== d && at(previous, d - 1, k - 1) < at(previous, d - 1, k + 1));
    const priorK = fromAbove ? k + 1 : k - 1;
    const priorX = at(previous, d - 1, priorK);
    const priorY = priorX - priorK;
    const startX = fromAbove ? priorX : priorX + 1;
    const startY = startX - k;
    if (x > startX) runs.push([o0 + startX, n0 + startY, x - startX]);
    x = priorX;
    y = priorY;
  }
  if (x > 0) runs.push([o0, n0, x]);
  return runs.reverse();
}

function hunksBetween(runs: number[][], o0: number, o1: number, n0: number, n1: number): Hunk[] {
  const hunks: Hunk[] = [];
  let oldAt = o0;
  let newAt = n0;
  const push = (oldEnd: number, newEnd: number) => {
    if (oldEnd > oldAt || newEnd > newAt) hunks.push({ oldStart: oldAt, oldEnd, newStart: newAt, newEnd });
  };
  for (const [oldIndex = 0, newIndex = 0, length = 0] of runs) {
    push(oldIndex, newIndex);
    oldAt = oldIndex + length;
    newAt = newIndex + length;
  }
  push(o1, n1);
  return hunks;
}
