import { translate } from "../i18n/i18n";

/**
 * Shown over a pane while its document is still being prepared: read by the
 * host, or appended in parts. It appears only after a moment, so a file that
 * opens at once never flashes it.
 */
export function BusyMark() {
  return (
    <div className="pane-busy" role="status">
      <span className="pane-busy-spinner" aria-hidden="true" />
      {translate("loadingDocument")}
    </div>
  );
}
