import { useLayoutEffect, useRef, useState } from "react";
import type { ScrollPosition } from "../app/scrollPosition";
import { host } from "../bridge/commands";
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
  /** Where the reader was in this document, as last reported. */
  scrollPos?: ScrollPosition;
  /** The view's pane is the one the reader works in. */
  focused?: boolean;
  /** Reports the reader's place as it changes. */
  onScrollPos?(position: ScrollPosition): void;
  /** Tells whether the document has headings for an outline. */
  onOutlineAvailable?(available: boolean): void;
}

/** The path and text of the last render; a re-render of the same file is told apart from a new file by it. */
export interface RenderedDocument {
  readonly path: string;
  readonly text: string;
}

function hostCopyText(text: string): Promise<unknown> {
  return host.copyText(text);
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
 * - scroll memory: the scroller's scroll events, and a restore at the end of
 *   each render using `previousRender`.
 */
export function MarkdownView(props: MarkdownViewProps) {
  const { filePath, content, themeTick = 0 } = props;
  const bodyRef = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  const previousRender = useRef<RenderedDocument | null>(null);
  const [pending] = useState(() => new PendingOpen());
  const plain = content.length > PLAIN_TEXT_THRESHOLD;

  // Handlers installed into the rendered DOM outlive the render that made them.
  useLayoutEffect(() => {
    latest.current = props;
  });

  // Render before paint, so a new document never flashes unprocessed.
  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return;
    renderDocumentBody(body, {
      filePath,
      content,
      roots: latest.current.roots,
      copyText: (text) => (latest.current.onCopyText ?? hostCopyText)(text),
      onNotice: (text) => latest.current.onNotice(text),
    });
    previousRender.current = { path: filePath, text: content };
  }, [filePath, content, themeTick]);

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
      <div className="markdown-scroller">
        <div className="markdown-body" ref={bodyRef} />
      </div>
    </div>
  );
}
