/**
 * Notes where the first row showing in the sidebar's scrolled area sits, and
 * gives back a function that, once the tree has changed, scrolls so that row
 * is at the same place again. Rows another program's files add or remove
 * above it then do not move what the reader is looking at. Null when there is
 * nothing to hold on to.
 */
export function holdFirstVisibleRow(list: HTMLElement | null): (() => void) | null {
  const scroller = list?.closest<HTMLElement>(".sidebar-scroll");
  if (!list || !scroller || scroller.scrollTop === 0) return null;
  const top = scroller.getBoundingClientRect().top;
  const rows = Array.from(list.querySelectorAll<HTMLElement>(".tree-row"));
  const anchor = rows.find((row) => row.getBoundingClientRect().bottom > top);
  if (!anchor) return null;
  const before = anchor.getBoundingClientRect().top;
  return () => {
    if (!anchor.isConnected) return;
    const shift = anchor.getBoundingClientRect().top - before;
    if (shift !== 0) scroller.scrollTop += shift;
  };
}
