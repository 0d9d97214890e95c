// The link between a pane's history and the view showing its document: here, move to, show a fragment.
import type { ScrollPosition } from "./scrollPosition";

/** What a mounted document view lets the application do with the reader's place. */
export interface PlaceControl {
  /** Where the reader is now; null while nothing is laid out. */
  here(): ScrollPosition | null;
  /** Puts the reader back at a place taken earlier in the same document. */
  moveTo(place: ScrollPosition): void;
  /** Scrolls to the heading a fragment names; false when the document has none. */
  showFragment(fragment: string): boolean;
}

/**
 * The link between a pane's history and the view that shows its document:
 * the view attaches its controls while mounted, and a fragment asked for
 * with a file waits here until that file has rendered.
 */
export class ViewPlaces {
  private control: PlaceControl | null = null;
  private pending: { readonly path: string; readonly fragment: string } | null = null;

  /** Connects a view; the returned function disconnects it. */
  attach(control: PlaceControl): () => void {
    this.control = control;
    return () => {
      if (this.control === control) this.control = null;
    };
  }

  here(): ScrollPosition | null {
    return this.control?.here() ?? null;
  }

  moveTo(place: ScrollPosition): void {
    this.control?.moveTo(place);
  }

  showFragment(fragment: string): boolean {
    return this.control?.showFragment(fragment) ?? false;
  }

  /** The next render of `path` scrolls to `fragment` (null: to its remembered place, as usual). */
  expect(path: string, fragment: string | null): void {
    this.pending = fragment === null || fragment === "" ? null : { path, fragment };
  }

  /** The fragment waiting for `path`, handed over once. */
  take(path: string): string | null {
    const pending = this.pending;
    if (pending?.path !== path) return null;
    this.pending = null;
    return pending.fragment;
  }
}
