import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { clampMenuPosition } from "./contextMenuPosition";
import { useLatest } from "./useLatest";

export interface ContextMenuItem {
  readonly label: string;
  readonly action: () => void;
}

interface ContextMenuProps {
  readonly x: number;
  readonly y: number;
  readonly items: readonly ContextMenuItem[];
  readonly onClose: () => void;
}

/** A floating menu at the pointer; closes on a press outside, Escape, or the window losing focus. */
export function ContextMenu({ x, y, items, onClose }: ContextMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ x, y, measured: false });
  const close = useLatest(onClose);

  // Measured before the first paint, so the menu never shows outside the window.
  useLayoutEffect(() => {
    const element = menu.current;
    if (!element) return;
    const size = { width: element.offsetWidth, height: element.offsetHeight };
    const fitted = clampMenuPosition({ x, y }, size, {
      width: window.innerWidth,
      height: window.innerHeight,
    });
    setPlace({ ...fitted, measured: true });
    element.querySelector<HTMLButtonElement>(".context-menu-item")?.focus({ preventScroll: true });
  }, [x, y, items]);

  useEffect(() => {
    const outside = (event: Event) => {
      if (!menu.current?.contains(event.target as Node)) close.current();
    };
    const escape = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.stopPropagation();
      event.preventDefault();
      close.current();
    };
    const blur = () => close.current();
    // Capture phase: seen before any element of the page handles the event.
    window.addEventListener("mousedown", outside, true);
    window.addEventListener("contextmenu", outside, true);
    window.addEventListener("keydown", escape, true);
    window.addEventListener("blur", blur);
    return () => {
      window.removeEventListener("mousedown", outside, true);
      window.removeEventListener("contextmenu", outside, true);
      window.removeEventListener("keydown", escape, true);
      window.removeEventListener("blur", blur);
    };
  }, [close]);

  const moveFocus = (event: KeyboardEvent) => {
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    event.preventDefault();
    const buttons = Array.from(menu.current?.querySelectorAll<HTMLButtonElement>(".context-menu-item") ?? []);
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const next = (at + (event.key === "ArrowDown" ? 1 : -1) + buttons.length) % buttons.length;
    buttons[next]?.focus();
  };

  return (
    <div
      ref={menu}
      className="context-menu"
      role="menu"
      style={{ left: place.x, top: place.y, visibility: place.measured ? "visible" : "hidden" }}
      onKeyDown={moveFocus}
    >
      {items.map((item, index) => (
        <button
          key={index}
          type="button"
          role="menuitem"
          className="context-menu-item"
          onClick={() => {
            onClose();
            item.action();
          }}
        >
          {item.label}
        </button>
      ))}
    </div>
  );
}
