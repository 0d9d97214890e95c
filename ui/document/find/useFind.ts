import { useEffect, useRef, useState, useSyncExternalStore, type RefObject } from "react";
import { useLatest } from "../../common/useLatest";
import { FindSession, type FindSnapshot, type TextMarks } from "./findSession";

/** What the search of one view acts on; a change of any of these runs it again. */
export interface FindTarget {
  readonly body: RefObject<HTMLElement | null>;
  readonly scroller: RefObject<HTMLElement | null>;
  /** Only the focused view takes the find shortcut and Escape. */
  readonly focused: boolean;
  readonly filePath: string;
  readonly content: string;
  /** A new value re-renders the body, which takes its hits with it. */
  readonly renderKey: unknown;
  /** Marks in the text that a search must see through (the change marks' words). */
  readonly textMarks?: TextMarks;
}

export interface FindBar extends FindSnapshot {
  readonly open: boolean;
  readonly query: string;
  readonly session: FindSession;
  readonly input: RefObject<HTMLInputElement | null>;
  readonly setQuery: (query: string) => void;
  readonly step: (direction: 1 | -1) => void;
  readonly close: () => void;
}

const isFindKey = (event: KeyboardEvent) =>
  (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "f";

/**
 * The find bar of one document view: open or closed, the query as typed,
 * and the search that follows them. The query and the open bar carry over
 * to the next document shown.
 */
export function useFind(target: FindTarget): FindBar {
  const { body, scroller, focused, filePath, content, renderKey, textMarks } = target;
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [session] = useState(() => new FindSession());
  const shown = useSyncExternalStore(session.subscribe, session.getSnapshot);
  const input = useRef<HTMLInputElement>(null);
  const openNow = useLatest(open);

  // After paint, so typing never holds up the frame that shows the letter.
  useEffect(() => {
    if (body.current) session.run(body.current, query, open, scroller.current, textMarks);
  }, [session, body, scroller, open, query, filePath, content, renderKey, textMarks]);

  useEffect(() => {
    if (!focused) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.isComposing) return;
      if (isFindKey(event)) {
        event.preventDefault();
        setOpen(true);
        // The input exists (and has focus) once the bar has rendered.
        requestAnimationFrame(() => {
          input.current?.focus();
          input.current?.select();
        });
      } else if (event.key === "Escape" && openNow.current) {
        event.preventDefault();
        setOpen(false);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [focused, openNow]);

  return {
    ...shown,
    open,
    query,
    session,
    input,
    setQuery,
    step: (direction) => session.step(direction, scroller.current),
    close: () => setOpen(false),
  };
}
