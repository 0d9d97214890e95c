/** A repeatable stream of whole numbers below the `n` asked for, from a seed. */
export function seededRandom(seed: number): (n: number) => number {
  let state = seed;
  return (n) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % n;
  };
}

/**
 * One line edit at `at` (kept within the text), as a program rewriting a file
 * makes them: the line removed, a line from `pool` put in before it, or the
 * line replaced by one from `pool`. Gives the edited lines as a new array.
 */
export function editLines(
  lines: readonly string[],
  at: number,
  next: (n: number) => number,
  pool: readonly string[],
): string[] {
  const edited = [...lines];
  const action = next(3);
  if (action === 0 && edited.length > 1) edited.splice(Math.min(at, edited.length - 1), 1);
  else if (action === 1) edited.splice(at, 0, pool[next(pool.length)] as string);
  else edited[Math.min(at, edited.length - 1)] = pool[next(pool.length)] as string;
  return edited;
}
