import { useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import { host } from "../bridge/commands";
import { BusyMark } from "../common/BusyMark";
import { translate } from "../i18n/i18n";
import { DocumentBody, type BodyHost } from "./body/documentBody";
import { ChangeTracker } from "./changes/changeTracker";
import { scrollToFragment } from "./links/links";
import { useBodyLinks } from "./links/useBodyLinks";
import { PLAIN_TEXT_THRESHOLD } from "./markdown/pipeline";
import type { MarkdownViewProps } from "./markdownViewProps";
import { MIN_OUTLINE_HEADINGS } from "./outline/outline";
import { OutlinePanel } from "./outline/OutlinePanel";
import { OutlineTracker } from "./outline/outlineTracker";
import { usePlaceKeeper } from "./place/usePlaceKeeper";
import { useScrollFrame } from "./place/useScrollFrame";
import { SearchBar } from "./find/SearchBar";
import { useFind } from "./find/useFind";
import "./document.css";
import "./changes/changes.css";

export type { MarkdownViewProps } from "./markdownViewProps";

function bodyHost(props: MarkdownViewProps): BodyHost {
  return {
    roots: props.roots,
    places: props.places,
    copyText: (text) => (props.onCopyText ?? ((copied: string) => host.copyText(copied)))(text),
    onNotice: (text) => props.onNotice(text),
    onZoomFigure: (svg) => props.onZoomFigure?.(svg),
  };
}

/**
 * One document in a pane. The instance lives as long as its pane shows any
 * document: mount it without a per-document key so its reading aids (find
 * bar, outline) keep their state from one document to the next.
 *
 * React renders the frame and never touches the body's children: those are
 * the DocumentBody's, which puts each document in, runs the passes after it,
 * keeps the change marks and the reader's place, and tells the view when the
 * body is painted (the outline takes its headings), complete (a search runs
 * again over all of it) or busy. The find bar and the outline are siblings
 * of the scroller.
 */
export function MarkdownView(props: MarkdownViewProps) {
  const { filePath, content, themeTick = 0, focused = false, outlineOpen = false } = props;
  const bodyRef = useRef<HTMLDivElement>(null);
  const scrollerRef = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  const [doc] = useState(() => new DocumentBody());
  const [ownChanges] = useState(() => new ChangeTracker());
  const changes = props.changes ?? ownChanges;
  const plain = content.length > PLAIN_TEXT_THRESHOLD;
  const [preparing, setPreparing] = useState(false);
  // Counts long documents whose slices have all gone in.
  const [completed, setCompleted] = useState(0);

  // Handlers installed into the rendered DOM outlive the render that made them.
  useLayoutEffect(() => {
    latest.current = props;
  });
  useLayoutEffect(() => {
    if (bodyRef.current) doc.mount(bodyRef.current, () => bodyHost(latest.current));
  }, [doc]);
  usePlaceKeeper(doc.place, scrollerRef, bodyRef, latest);

  const find = useFind({
    body: bodyRef,
    scroller: scrollerRef,
    focused,
    filePath,
    content,
    renderKey: `${themeTick}:${completed}`,
    textMarks: changes,
  });
  const [outline] = useState(() => new OutlineTracker());
  const headings = useSyncExternalStore(outline.subscribe, outline.getSnapshot);
  const session = find.session;

  useLayoutEffect(
    () =>
      doc.listen({
        painted: (plainText) => {
          const available = outline.collect(plainText ? null : bodyRef.current);
          latest.current.onOutlineAvailable?.(available);
        },
        complete: () => setCompleted((count) => count + 1),
        busy: setPreparing,
      }),
    [doc, outline],
  );

  // A jump within the document: the place it leaves is told, so the pane's history can return to it.
  const jump = (move: () => boolean): boolean => {
    const from = doc.place.here();
    const moved = move();
    if (moved && from) latest.current.onJump?.(from);
    return moved;
  };
  const jumpRef = useRef((fragment: string) => {
    const body = bodyRef.current;
    return body !== null && jump(() => scrollToFragment(body, fragment));
  });
  useBodyLinks(bodyRef, latest, jumpRef);

  const places = props.places;
  useLayoutEffect(
    () =>
      places?.attach({
        here: () => doc.place.here(),
        moveTo: (place) => doc.place.moveTo(place),
        showFragment: (fragment) => jumpRef.current(fragment),
      }),
    [places, doc],
  );

  // The current heading follows the reader once per frame of scrolling, and
  // is found again when the panel opens or the headings change.
  useScrollFrame(scrollerRef, () => {
    if (latest.current.outlineOpen) outline.follow(scrollerRef.current);
  });
  useLayoutEffect(() => {
    if (outlineOpen) outline.follow(scrollerRef.current);
  }, [outline, outlineOpen, headings.entries]);

  useLayoutEffect(() => {
    changes.attach(scrollerRef.current);
  }, [changes]);
  useLayoutEffect(() => {
    session.forgetHits();
    return doc.show({ filePath, content, themeTick }, changes);
  }, [doc, filePath, content, plain, themeTick, session, changes]);
  // Marks go on after the render and come off without one, so clearing them
  // leaves the page exactly where it was.
  const changeBase = props.changeBase ?? null;
  useLayoutEffect(() => {
    doc.syncMarks(changeBase, {
      added: translate("changeAdded"),
      changed: translate("changeChanged"),
      removed: translate("changeRemoved"),
    });
  }, [doc, filePath, content, themeTick, changeBase, changes, completed]);

  return (
    <div className="markdown-pane">
      {plain && <div className="plain-banner">{translate("plainFallbackNotice")}</div>}
      {preparing && <BusyMark />}
      {find.open && (
        <SearchBar
          query={find.query}
          count={find.count}
          index={find.index}
          searched={find.searched}
          input={find.input}
          onQuery={find.setQuery}
          onStep={find.step}
          onClose={find.close}
        />
      )}
      {/* Focusable, so the reading keys (Page Down, Space, arrows) reach it. */}
      <div className="markdown-scroller" ref={scrollerRef} tabIndex={-1}>
        <div className="markdown-body" ref={bodyRef} />
      </div>
      {headings.entries.length >= MIN_OUTLINE_HEADINGS && (
        <OutlinePanel
          entries={headings.entries}
          current={headings.current}
          open={outlineOpen}
          onSelect={(index) => jump(() => outline.select(index, scrollerRef.current))}
        />
      )}
    </div>
  );
}
