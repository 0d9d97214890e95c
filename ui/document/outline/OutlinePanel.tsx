import { useLayoutEffect, useRef } from "react";
import { cx } from "../../common/cx";
import { translate } from "../../i18n/i18n";
import { keepInView, outlineIndent, type OutlineEntry } from "./outline";
import "./outline.css";

interface OutlinePanelProps {
  readonly entries: readonly OutlineEntry[];
  /** The index of the current entry, or -1. */
  readonly current: number;
  readonly open: boolean;
  readonly onSelect: (index: number) => void;
}

/**
 * The document's headings along the pane's right edge. It stays in the page
 * while closed, slid out of sight, so opening and closing can animate; the
 * hidden entries then take no keyboard focus.
 */
export function OutlinePanel({ entries, current, open, onSelect }: OutlinePanelProps) {
  const panel = useRef<HTMLElement>(null);

  useLayoutEffect(() => {
    const element = panel.current;
    const item = element?.querySelector<HTMLElement>(".outline-item.current");
    if (open && element && item) keepInView(element, item);
  }, [open, current, entries]);

  return (
    <aside className={cx("outline", open && "open")} ref={panel} aria-hidden={!open}>
      <div className="outline-heading">{translate("outlineTitle")}</div>
      <ul>
        {entries.map((entry, index) => (
          <li key={index}>
            <button
              type="button"
              className={cx("outline-item", index === current && "current")}
              style={{ paddingLeft: outlineIndent(entry.level) }}
              title={entry.text}
              tabIndex={open ? 0 : -1}
              onClick={() => onSelect(index)}
            >
              {entry.text}
            </button>
          </li>
        ))}
      </ul>
    </aside>
  );
}
