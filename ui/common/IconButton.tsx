import type { ReactNode } from "react";

interface IconButtonProps {
  readonly className: string;
  /** Shown as the tooltip and read as the button's name. */
  readonly label: string;
  readonly onClick: () => void;
  readonly disabled?: boolean;
  readonly pressed?: boolean;
  readonly children: ReactNode;
}

/** A button that shows only a glyph or an icon; its label is the tooltip and the accessible name. */
export function IconButton({ className, label, onClick, disabled, pressed, children }: IconButtonProps) {
  return (
    <button
      type="button"
      className={className}
      title={label}
      aria-label={label}
      aria-pressed={pressed}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
