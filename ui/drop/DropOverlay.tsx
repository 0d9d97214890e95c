import { translate } from "../i18n/i18n";
import "./dropOverlay.css";

export interface DropOverlayProps {
  /** "window" covers the whole window; "pane" sits inside the pane that holds it. */
  readonly scope: "window" | "pane";
}

/** The hint shown while files are dragged over the window; it never catches the pointer. */
export function DropOverlay({ scope }: DropOverlayProps) {
  return (
    <div className={scope === "pane" ? "drop-overlay pane-drop" : "drop-overlay"} aria-hidden="true">
      <div className="drop-overlay-label">{translate("dropHint")}</div>
    </div>
  );
}
