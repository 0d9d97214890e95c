import { useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import { host } from "../bridge/commands";
import { BusyMark } from "../common/BusyMark";
import { translate } from "../i18n/i18n";
import {
  handleBodyAuxClick,
  handleBodyClick,
  handleBodyContextMenu,
  PendingOpen,
  scrollToFragment,
  type LinkActions,
  type LinkContext,
} from "./links/links";
import { scheduleDiagramPass } from "./passes/diagramPass";
import { ChangeTracker } from "./changes/changeTracker";
import { scheduleMathPass } from "./passes/mathPass";
import { applyImagePolicy } from "./passes/images";
import { MIN_OUTLINE_HEADINGS } from "./outline/outline";
import { OutlinePanel } from "./outline/OutlinePanel";
import { OutlineTracker } from "./outline/outlineTracker";
import { PLAIN_TEXT_THRESHOLD } from "./markdown/pipeline";
import { feedPlainParts, fillingUntil, startDocumentBody, startPlainText } from "./body/renderCycle";
import { feedSlices } from "./body/slicedRender";
import type { ScrollPosition } from "./place/scrollPosition";
import type { ViewPlaces } from "./place/viewPlaces";
import { useScrollMemory } from "./place/useScrollMemory";
import type { RenderedDocument } from "./place/scrollKeeper";
import { useScrollFrame } from "./place/scrollFrame";
import { SearchBar } from "./find/SearchBar";
import { useFind } from "./find/useFind";
import "./document.css";
import "./changes/changes.css";

export interface MarkdownViewProps extends LinkActions {
  /** Absolute path of the document shown; relative links and images resolve against its folder. */
  filePath: string;
  /** The document's full text. */
  content: string;
  /** The added folders. Links, images and file names may only reach inside them. */
  roots: readonly string[];
  /** Raised by the application whenever the page's colour scheme changes; a change re-renders. */
  themeTick?: number;
  /** This pane takes the find shortcut (and Escape for its find bar). */
  focused?: boolean;
  /** The outline panel is shown; any click in the text asks for it to close. */
  outlineOpen?: boolean;
  /** Told after each render whether the document has an outline (at least two headings). */
  onOutlineAvailable?(available: boolean): void;
  /** Puts a code block's text on the clipboard; the host's copy_text when not given. */
  onCopyText?(text: string): Promise<unknown>;
  /** The position remembered for this path in this pane; the top when not given. */
  scrollPos?: ScrollPosition;
  /** The reader's position changed: scrolled by them, or carried across a reload. */
  onScrollPos?(position: ScrollPosition): void;
  /**
   * The text this document is compared with: what was shown before a reload
   * changed it. Blocks added or changed since are marked, and places where
   * blocks were removed; null (or the same text) shows no marks.
   */
  changeBase?: string | null;
  /** The marks' state and steps, shared with whoever shows the count; the view keeps its own when not given. */
  changes?: ChangeTracker;
  /** Where the pane's history reaches this view: the reader's place, and a heading to show after a load. */
  places?: ViewPlaces;
  /** The reader jumped within the document (outline, `#` link, footnote); `from` is the place they left. */
  onJump?(from: ScrollPosition): void;
}

/** The path and text of the last render; a re-render of the same file is told apart from a new file by it. */
function changeLabels() {
  return {
    added: translate("changeAdded"),
    changed: translate("changeChanged"),
    removed: translate("changeRemoved"),
  };
}

function dropSelectionIn(body: HTMLElement): void {
  const selection = body.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0) return;
  if (body.contains(selection.getRangeAt(0).commonAncestorContainer)) selection.removeAllRanges();
}

function hostCopyText(text: string): Promise<unknown> {
  return host.copyText(text);
}

/**
 * One document in a pane. The instance lives as long as its pane shows any
 * document: mount it without a per-document key so its reading aids (find
 * bar, outline) keep their state from one document to the next.
 *
 * The body's HTML is owned here, imperatively: React renders the frame and
 * never touches the body's children. Where passes plug in:
 * - diagrams: after the frame, when the body holds `pre > code.language-mermaid`,
 *   replacing those blocks and then giving them copy and zoom buttons;
 * - math: typeset during the render once KaTeX is loaded; before that, the
 *   first document with formulas loads it and typesets them when it arrives;
 * - find bar (`search-bar`) and outline (`aside.outline`): siblings of the
 *   scroller; the search marks hits in the body after paint, the outline
 *   takes its headings at each render and follows the scroller's frames;
 * - scroll memory (useScrollMemory): a restore at the end of each render
 *   using `previousRender`; the diagram pass calls `scrollMemory.afterDiagrams()`
 *   once it has drawn at least one diagram.
 */
export function MarkdownView(props: MarkdownViewProps) {
  const { filePath, content, themeTick = 0, focused = false, outlineOpen = false } = props;
  const bodyRef = useRef<HTMLDivElement>(null);
  const scrollerRef = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  const previousRender = useRef<RenderedDocument | null>(null);
  const [pending] = useState(() => new PendingOpen());
  const [ownChanges] = useState(() => new ChangeTracker());
  const changes = props.changes ?? ownChanges;
  const changeBase = props.changeBase ?? null;
  const plain = content.length > PLAIN_TEXT_THRESHOLD;
  const [preparing, setPreparing] = useState(false);
  // Counts long documents whose slices have all gone in: what searched or
  // marked the body before then runs again over the whole of it.
  const [completed, setCompleted] = useState(0);

  // Handlers installed into the rendered DOM outlive the render that made them.
  useLayoutEffect(() => {
    latest.current = props;
  });

  const scrollMemory = useScrollMemory(scrollerRef, bodyRef, latest);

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

  // A jump within the document: the place it leaves is told, so the pane's history can return to it.
  const jump = (move: () => boolean): boolean => {
    const from = scrollMemory.here();
    const moved = move();
    if (moved && from) latest.current.onJump?.(from);
    return moved;
  };
  const jumpToFragment = (fragment: string): boolean => {
    const body = bodyRef.current;
    return body !== null && jump(() => scrollToFragment(body, fragment));
  };
  const jumpRef = useRef(jumpToFragment);
  useLayoutEffect(() => {
    jumpRef.current = jumpToFragment;
  });

  const places = props.places;
  useLayoutEffect(
    () =>
      places?.attach({
        here: () => scrollMemory.here(),
        moveTo: (place) => scrollMemory.moveTo(place),
        showFragment: (fragment) => jumpRef.current(fragment),
      }),
    [places, scrollMemory],
  );

  // The current heading follows the reader once per frame of scrolling, and
  // is found again when the panel opens or the headings change.
  useScrollFrame(scrollerRef, () => {
    if (latest.current.outlineOpen) outline.follow(scrollerRef.current);
  });
  useLayoutEffect(() => {
    if (outlineOpen) outline.follow(scrollerRef.current);
  }, [outline, outlineOpen, headings.entries]);

  // Render before paint, so a new document never flashes unprocessed, nor at the wrong place.
  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return;
    const previous = previousRender.current;
    // A selection made in the last document must not stand for a part of
    // this one (Copy as Markdown would copy whatever it now spans).
    if (previous?.path !== filePath) dropSelectionIn(body);
    session.forgetHits();
    changes.rendered();
    const current = { path: filePath, text: content };
    if (plain) {
      // A large text shows its first screen now and the rest in slices, with
      // the busy mark up until the last one is in.
      const rest = startPlainText(body, content);
      const available = outline.collect(null);
      latest.current.onOutlineAvailable?.(available);
      scrollMemory.afterRender(previous, current);
      previousRender.current = current;
      // Plain text has no headings to scroll to.
      latest.current.places?.take(filePath);
      if (rest.length === 0) return undefined;
      setPreparing(true);
      const stop = feedPlainParts(body, rest, () => {
        setPreparing(false);
        // The text below the first parts arrived: the remembered place can now be reached.
        scrollMemory.afterDiagrams();
      });
      return () => {
        stop();
        setPreparing(false);
      };
    }
    const roots = latest.current.roots;
    // Opened by a link with a fragment: the heading it names, not the remembered place.
    const fragment = latest.current.places?.take(filePath) ?? null;
    const target = {
      filePath,
      content,
      roots,
      // A reload of the same file keeps the blocks that did not change; a new
      // colour scheme or other folders render it all again.
      reuseKey: [themeTick, filePath, ...roots].join("\u0000"),
      copyText: (text: string) => (latest.current.onCopyText ?? hostCopyText)(text),
      onNotice: (text: string) => latest.current.onNotice(text),
    };
    // A long document shows the slice the reader will see at once and the
    // rest after it; a named heading could be anywhere, so then all goes in now.
    let sliced = startDocumentBody(body, target, {
      start: fragment === null ? scrollMemory.pendingPlace() : null,
      above: (insert) => scrollMemory.insertAbove(insert),
    });
    if (sliced && fragment !== null) {
      sliced.next(Infinity);
      sliced = null;
    }
    const available = outline.collect(body);
    latest.current.onOutlineAvailable?.(available);
    scrollMemory.afterRender(previous, current, sliced !== null);
    previousRender.current = current;
    if (fragment !== null) scrollToFragment(body, fragment);
    // Formulas, on the first document that has any, and diagrams arrive
    // after the text is on screen (after all of it, for a long one); the
    // next render or the view's removal cancels a pass still running.
    let cancelPasses = () => undefined as void;
    const schedulePasses = () => {
      const cancelMath = scheduleMathPass(body, {
        onNotice: (text) => latest.current.onNotice(text),
        // Typeset formulas change the blocks' heights, as drawn diagrams do.
        afterDrawn: () => scrollMemory.afterDiagrams(),
      });
      const cancelDiagrams = scheduleDiagramPass(body, {
        copyText: (text) => (latest.current.onCopyText ?? hostCopyText)(text),
        onNotice: (text) => latest.current.onNotice(text),
        onZoomFigure: (svg) => latest.current.onZoomFigure?.(svg),
        // Images in diagram labels obey the same rules as the document's own.
        prepareFigure: (figure) => applyImagePolicy(figure, filePath, latest.current.roots),
        // Drawn diagrams shift everything below them: scroll memory rebuilds its
        // block index and puts the reader back unless they have scrolled since.
        afterDrawn: () => scrollMemory.afterDiagrams(),
      });
      cancelPasses = () => {
        cancelMath();
        cancelDiagrams();
      };
    };
    if (!sliced) {
      schedulePasses();
      return () => cancelPasses();
    }
    setPreparing(true);
    let settle = () => undefined as void;
    fillingUntil(body, new Promise<void>((resolve) => (settle = resolve)));
    const stop = feedSlices(sliced, body.ownerDocument.defaultView ?? window, () => {
      settle();
      setPreparing(false);
      const whole = outline.collect(body);
      latest.current.onOutlineAvailable?.(whole);
      // The marks and a search made while slices went in see the whole document now.
      changes.rendered();
      setCompleted((count) => count + 1);
      // The blocks above and below arrived: the remembered place is put back exactly.
      scrollMemory.afterDiagrams();
      schedulePasses();
    });
    return () => {
      stop();
      settle();
      setPreparing(false);
      cancelPasses();
    };
  }, [filePath, content, plain, themeTick, scrollMemory, session, outline, changes]);

  // Marks go on after the render and come off without one, so clearing them
  // leaves the page exactly where it was. They take no space, so the place
  // scroll memory restored above stays right.
  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return;
    const base = plain ? null : changeBase;
    changes.sync(body, base, content, changeLabels());
  }, [filePath, content, themeTick, changeBase, plain, changes, completed]);
  useLayoutEffect(() => {
    changes.attach(scrollerRef.current);
  }, [changes]);

  // Clicks, middle clicks and context menus on the body; the page itself never navigates.
  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return;
    const context = (): LinkContext => {
      const current = latest.current;
      return {
        ...current,
        body,
        outlineOpen: current.outlineOpen ?? false,
        pending,
        now: performance.now(),
        jumpToFragment: (fragment: string) => jumpRef.current(fragment),
      };
    };
    const onClick = (event: MouseEvent) => handleBodyClick(event, context());
    const onAuxClick = (event: MouseEvent) => handleBodyAuxClick(event, context());
    const onContextMenu = (event: MouseEvent) => handleBodyContextMenu(event, context());
    body.addEventListener("click", onClick);
    body.addEventListener("auxclick", onAuxClick);
    body.addEventListener("contextmenu", onContextMenu);
    return () => {
      body.removeEventListener("click", onClick);
      body.removeEventListener("auxclick", onAuxClick);
      body.removeEventListener("contextmenu", onContextMenu);
    };
  }, [pending]);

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
