import { lazy } from "react";
import type * as DocumentViewModule from "../document/MarkdownView";

// The document view brings the Markdown engine, the highlighter with its
// grammars and the sanitiser: about half of the UI's code. The window's first
// frame needs none of it, so it is a chunk of its own, loaded when a pane
// first reads a document (alongside the read) and kept from then on.
let loading: Promise<typeof DocumentViewModule> | null = null;

/** Starts loading the document view, once; later calls share the first load. */
export function loadDocumentView(): Promise<typeof DocumentViewModule> {
  loading ??= import("../document/MarkdownView");
  return loading;
}

/** The load under way or done, if one was started (tests wait for it before their environment goes). */
export function documentViewLoad(): Promise<unknown> | null {
  return loading;
}

/** `MarkdownView`, rendered once its chunk has arrived (inside a Suspense boundary). */
export const LazyMarkdownView = lazy(() =>
  loadDocumentView().then((module) => ({ default: module.MarkdownView })),
);
