// The one feeder for work that goes into the page a little at a time: the
// rest of a long document's slices, or of a plain text's parts.

/** Hears each slice of a feed: its own work and the time its frame took to lay it out and paint, in milliseconds. */
export type SliceCosts = (work: number, frame: number) => void;

/**
 * Runs `step` (one piece of work; true while more remain) after each painted
 * frame, for a share of at most about `sliceMs`, so painting goes on between
 * shares and no frame has more new blocks to lay out than one share brought.
 * Each piece is a task of its own, so a key or a click waits for one piece
 * at most, not for the share. The share sets how often frames come (each
 * lays out the whole body, whose cost grows as it fills): about 30 ms and
 * the frame after it keep them under 50 ms apart. `done` runs after the last
 * piece (at once when `step` is not to run: `more` false); the returned
 * function stops the feed (a newer render supersedes this one).
 */
export function feedFrames(
  win: Window,
  step: () => boolean,
  done: () => void,
  options: { readonly sliceMs?: number; readonly more?: boolean; readonly costs?: SliceCosts } = {},
): () => void {
  const { sliceMs = 30, more = true, costs } = options;
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;
  let work = -1;
  let framed = 0;
  let began = 0;
  // The frame callback runs before that frame's style, layout and paint; the timer after them.
  const afterPaint = () => {
    frame = win.requestAnimationFrame(() => {
      framed = performance.now();
      timer = setTimeout(share, 0);
    });
  };
  const share = () => {
    if (stopped) return;
    if (work >= 0) costs?.(work, performance.now() - framed);
    work = 0;
    began = performance.now();
    piece();
  };
  // One piece; another follows in this frame's share while one more like it fits.
  // (A frame's callbacks reset the timers' nesting, so the few in a share are never held back.)
  const piece = () => {
    if (stopped) return;
    const from = performance.now();
    const left = step();
    const now = performance.now();
    work += now - from;
    if (!left) done();
    else if (now - began + (now - from) < sliceMs) timer = setTimeout(piece, 0);
    else afterPaint();
  };
  if (more) afterPaint();
  else done();
  return () => {
    stopped = true;
    win.cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
