/** Where a reader was in a document: a ratio plus an anchor in the source. */
export interface ScrollPosition {
  readonly ratio: number;
  readonly line: number | null;
  readonly endLine: number | null;
  readonly offset: number;
  readonly blockH: number;
  readonly atTop: boolean;
  readonly atTail: boolean;
}

export const defaultScrollPosition = (): ScrollPosition => ({
  ratio: 0,
  line: null,
  endLine: null,
  offset: 0,
  blockH: 0,
  atTop: true,
  atTail: false,
});
