import { useLayoutEffect, useRef, useState } from "react";
import { invoke } from "../bridge/bridge";
import { translate } from "../i18n/i18n";
import {
  handleBodyAuxClick,
  handleBodyClick,
  handleBodyContextMenu,
  PendingOpen,
  type LinkActions,
  type LinkContext,
} from "./links";
import { PLAIN_TEXT_THRESHOLD } from "./pipeline";
import { renderDocumentBody } from "./renderCycle";
import type { ScrollPosition } from "./scrollPosition";
import { useScrollMemory } from "./useScrollMemory";
import "./document.css";

export interface MarkdownViewProps extends LinkActions {
  /** Absolute path of the document shown; relative links and images resolve against its folder. */
  filePath: string;
  /** The document's full text. */
  content: string;
  /** The added folders. Links, images and file names may only reach inside them. */
  roots: readonly string[];
  /** Raised by the application whenever the page's colour scheme changes; a change re-renders. */
  themeTick?: number;
  /** The outline panel is shown; any click in the text asks for it to close. */
  outlineOpen?: boolean;
  /** Puts a code block's text on the clipboard; the host's copy_text when not given. */
  onCopyText?(text: string): Promise<unknown>;
  /** The position remembered for this path in this pane; the top when not given. */
  scrollPos?: ScrollPosition;
  /** The reader's position changed: scrolled by them, or carried across a reload. */
  onScrollPos?(position: ScrollPosition): void;
  /** This pane receives the find shortcut. */
  focused?: boolean;
  /** The document has, or no longer has, at least two headings. */
  onOutlineAvailable?(available: boolean): void;
}

/** The path and text of the last render; a re-render of the same file is told apart from a new file by it. */
export interface RenderedDocument {
  readonly path: string;
  readonly text: string;
}

function hostCopyText(text: string): Promise<unknown> {
  return invoke("copy_text", { text });
}

/**
 * One document in a pane. The instance lives as long as its pane shows any
 * document: mount it without a per-document key so later reading aids (find
 * bar, outline) keep their state from one document to the next.
 *
 * The body's HTML is owned here, imperatively: React renders the frame and
 * never touches the body's children. Where later passes plug in:
 * - diagrams: after the frame, when the body holds `pre > code.language-mermaid`,
 *   replacing those blocks and then running addCopyButtons again;
 * - find bar (`search-bar`) and outline (`aside.outline`): siblings of the
 *   scroller, fed from the body after each render;
 * - scroll memory (useScrollMemory): a restore at the end of each render
 *   using `previousRender`; the diagram pass calls `scrollMemory.afterDiagrams()`
 *   once it has drawn at least one diagram.
 */
export function MarkdownView(props: MarkdownViewProps) {
  const { filePath, content, themeTick = 0 } = props;
  const bodyRef = useRef<HTMLDivElement>(null);
  const scrollerRef = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  const previousRender = useRef<RenderedDocument | null>(null);
  const [pending] = useState(() => new PendingOpen());
  const plain = content.length > PLAIN_TEXT_THRESHOLD;

  // Handlers installed into the rendered DOM outlive the render that made them.
  useLayoutEffect(() => {
    latest.current = props;
  });

  const scrollMemory = useScrollMemory(scrollerRef, bodyRef, latest);

  // Render before paint, so a new document never flashes unprocessed, nor at the wrong place.
  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return;
    const previous = previousRender.current;
    renderDocumentBody(body, {
      filePath,
      content,
      roots: latest.current.roots,
      copyText: (text) => (latest.current.onCopyText ?? hostCopyText)(text),
      onNotice: (text) => latest.current.onNotice(text),
    });
    const current = { path: filePath, text: content };
    scrollMemory.afterRender(previous, current);
    previousRender.current = current;
  }, [filePath, content, themeTick, scrollMemory]);

  // Clicks, middle clicks and context menus on the body; the page itself never navigates.
  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return;
    const context = (): LinkContext => {
      const current = latest.current;
      return { ...current, body, outlineOpen: current.outlineOpen ?? false, pending, now: performance.now() };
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
      <div className="markdown-scroller" ref={scrollerRef}>
        <div className="markdown-body" ref={bodyRef} />
      </div>
    </div>
  );
}
