import type { ScrollPosition } from "../document/scrollPosition";
import type { Point } from "../common/pointer";
import { MarkdownView } from "../document/MarkdownView";
import type { LinkTarget } from "../document/links";

/** What a pane hands the document view. */
export interface PaneDocumentProps {
  readonly filePath: string;
  readonly content: string;
  readonly themeTick: number;
  readonly roots: readonly string[];
  readonly scrollPos: ScrollPosition;
  readonly focused: boolean;
  readonly outlineOpen: boolean;
  readonly onScrollPos: (position: ScrollPosition) => void;
  readonly onOpenMarkdown: (path: string) => void;
  readonly onPinMarkdown: (path: string) => void;
  readonly onOpenInRightPane: (path: string) => void;
  readonly onLinkMenu: (target: LinkTarget, at: Point) => void;
  readonly onNotice: (text: string) => void;
  readonly onOutlineOpenChange: (open: boolean) => void;
  readonly onOutlineAvailable: (available: boolean) => void;
  readonly onCopyText: (text: string) => Promise<void>;
  readonly onZoomFigure: (svg: string) => void;
}

/** The document shown in a pane: everything a pane knows is handed to the view. */
export function PaneDocument(props: PaneDocumentProps) {
  return (
    <MarkdownView
      filePath={props.filePath}
      content={props.content}
      roots={props.roots}
      themeTick={props.themeTick}
      focused={props.focused}
      outlineOpen={props.outlineOpen}
      scrollPos={props.scrollPos}
      onScrollPos={props.onScrollPos}
      onCopyText={props.onCopyText}
      onOpenMarkdown={props.onOpenMarkdown}
      onPinMarkdown={props.onPinMarkdown}
      onOpenInRightPane={props.onOpenInRightPane}
      onLinkMenu={(target, x, y) => props.onLinkMenu(target, { x, y })}
      onNotice={props.onNotice}
      onOutlineOpenChange={props.onOutlineOpenChange}
      onOutlineAvailable={props.onOutlineAvailable}
      onZoomFigure={props.onZoomFigure}
    />
  );
}
