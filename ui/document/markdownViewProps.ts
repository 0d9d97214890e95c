// What the rest of the UI hands the document view: the document, its folders, and what the view tells back.
import type { ChangeTracker } from "./changes/changeTracker";
import type { LinkActions } from "./links/links";
import type { ScrollPosition } from "./place/scrollPosition";
import type { ViewPlaces } from "./place/viewPlaces";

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
