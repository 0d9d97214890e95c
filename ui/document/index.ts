// The document room's door: what the rest of the window uses of it. The view
// itself, MarkdownView, is loaded lazily as a chunk of its own; everything
// here is small and already part of the window's first script, so passing
// through this module changes nothing in what each chunk holds.

export { printFocusedPane } from "./body/print";
export { ChangeTracker } from "./changes/changeTracker";
export { linkMenuItems } from "./links/linkMenu";
export { preparePrintDiagrams } from "./passes/diagrams";
export {
  defaultScrollPosition,
  parseScrollPosition,
  scrollPositionFromRatio,
  type ScrollPosition,
} from "./place/scrollPosition";
export { selectionToMarkdown } from "./place/selection";
export { ViewPlaces } from "./place/viewPlaces";
