import type { StateChange } from "../common/store";
import type { NoticeKind, Pane } from "./appState";
import type { ShowMode } from "./openFiles";

// What the command, drop and reload handlers need from the application, kept
// structural so the application's store satisfies it as it is and tests can
// hand in a small store of their own.

/** The latest state, readable at any moment, and a way to change it. */
export interface StateAccess<S> {
  readonly state: S;
  update(change: StateChange<S>): void;
}

/** State that also tells when it changed. */
export interface ObservableState<S> extends StateAccess<S> {
  subscribe(listener: () => void): () => void;
}

/** Shows one notice with a finished text, replacing any shown. */
export type Notify = (kind: NoticeKind, message: string) => void;

/** The application's loads into the panes; each resolves true when the file is shown. */
export interface PaneLoaders {
  showInMain(path: string, mode: ShowMode): Promise<boolean>;
  showInRight(path: string): Promise<boolean>;
}

export type { Pane };
