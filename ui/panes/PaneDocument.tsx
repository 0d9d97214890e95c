import type { LinkMenuTarget } from "../app/menus";
import type { ScrollPosition } from "../app/scrollPosition";
import type { Point } from "../common/pointer";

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
  readonly onLinkMenu: (target: LinkMenuTarget, at: Point) => void;
  readonly onNotice: (text: string) => void;
  readonly onOutlineOpenChange: (open: boolean) => void;
  readonly onOutlineAvailable: (available: boolean) => void;
  readonly onCopyText: (text: string) => Promise<void>;
  readonly onZoomFigure: (svg: string) => void;
}

/** The document shown in a pane. Until the rendered view is in, the text is shown as it stands. */
export function PaneDocument({ content }: PaneDocumentProps) {
  return <pre className="pane-plain">{content}</pre>;
}
