import { useEffect, useRef, type MouseEvent } from "react";
import { translate } from "../i18n/i18n";

interface SplitterProps {
  readonly className: string;
  /** Called on press; returns what to do with each pointer x while the button is held. */
  readonly onDragStart: () => (clientX: number) => void;
  readonly onDoubleClick: () => void;
}

/** A vertical bar that resizes what lies beside it. */
export function Splitter({ className, onDragStart, onDoubleClick }: SplitterProps) {
  const stop = useRef<(() => void) | null>(null);
  useEffect(() => () => stop.current?.(), []);

  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    stop.current?.();
    const moveTo = onDragStart();
    const move = (e: globalThis.MouseEvent) => moveTo(e.clientX);
    const end = () => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", end);
      document.body.classList.remove("pane-resizing");
      stop.current = null;
    };
    document.body.classList.add("pane-resizing");
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", end);
    stop.current = end;
  };

  return (
    <div
      className={className}
      title={translate("splitterTitle")}
      role="separator"
      aria-orientation="vertical"
      onMouseDown={onMouseDown}
      onDoubleClick={onDoubleClick}
    />
  );
}
