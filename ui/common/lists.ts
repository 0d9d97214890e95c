/**
 * Moves the item at `from` to `to` (clamped to the list). Returns the same
 * list when `from` names no item, so callers can tell nothing changed.
 */
export function moveItem<T>(list: readonly T[], from: number, to: number): readonly T[] {
  const item = list[from];
  if (!Number.isInteger(from) || item === undefined) return list;
  const rest = list.filter((_, i) => i !== from);
  const target = Number.isFinite(to) ? Math.trunc(to) : rest.length;
  rest.splice(Math.min(Math.max(target, 0), rest.length), 0, item);
  return rest;
}
