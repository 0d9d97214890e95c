import type { ReactNode } from "react";

// Line icons of the pane tools: drawn in a 16-unit square, shown at 15 px in
// the current text colour.

function Icon({ children, strokeWidth = 1.3 }: { children: ReactNode; strokeWidth?: number }) {
  return (
    <svg
      className="pane-tool-icon"
      width="15"
      height="15"
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth={strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export const ChangeUpIcon = () => (
  <Icon strokeWidth={1.5}>
    <path d="M4 10l4-4 4 4" />
  </Icon>
);

export const ChangeDownIcon = () => (
  <Icon strokeWidth={1.5}>
    <path d="M4 6l4 4 4-4" />
  </Icon>
);

export const BackIcon = () => (
  <Icon>
    <path d="M10.6 2.4 4.9 8l5.7 5.6 1.3-1.3L7.5 8l4.4-4.3Z" fill="currentColor" stroke="none" />
  </Icon>
);

export const ForwardIcon = () => (
  <Icon>
    <path d="M5.4 2.4 11.1 8l-5.7 5.6-1.3-1.3L8.5 8 4.1 3.7Z" fill="currentColor" stroke="none" />
  </Icon>
);

export const SidebarIcon = () => (
  <Icon>
    <rect x="1.65" y="2.65" width="12.7" height="10.7" rx="2" />
    <path d="M6 2.65v10.7" />
  </Icon>
);

export const RightPaneIcon = () => (
  <Icon>
    <rect x="1.65" y="2.65" width="12.7" height="10.7" rx="2" />
    <path d="M8 2.65v10.7M9.9 8h2.5M11.2 6.7 12.5 8l-1.3 1.3" />
  </Icon>
);

export const ReloadIcon = () => (
  <Icon>
    <path d="M13.2 8a5.2 5.2 0 1 1-1.5-3.7" />
    <path d="M12.4 1.9v2.8H9.6" />
  </Icon>
);

export const CopyPathIcon = () => (
  <Icon>
    <rect x="5.65" y="5.65" width="8.2" height="8.2" rx="1.6" />
    <path d="M10.3 3.6V3.4A1.4 1.4 0 0 0 8.9 2H3.6A1.4 1.4 0 0 0 2.2 3.4v5.3a1.4 1.4 0 0 0 1.4 1.4h.2" />
  </Icon>
);

export const CopyMarkdownIcon = () => (
  <Icon>
    <path d="M3.4 1.9h5.8l3.4 3.4v8.8H3.4Z" />
    <path d="M9.2 1.9v3.4h3.4M8 7.3v4.2M6.2 9.8 8 11.6l1.8-1.8" />
  </Icon>
);

export const RevealIcon = () => (
  <Icon>
    <path d="M1.9 4.3a1.1 1.1 0 0 1 1.1-1.1h3.1l1.5 1.6h5.4a1.1 1.1 0 0 1 1.1 1.1v6.6a1.1 1.1 0 0 1-1.1 1.1H3a1.1 1.1 0 0 1-1.1-1.1Z" />
  </Icon>
);

export const EditorIcon = () => (
  <Icon>
    <path
      d="m11.2 1.8 3 3-8.2 8.2-3.7.8.8-3.7Zm-1.1 2.3 1.8 1.8"
      fill="currentColor"
      stroke="none"
      fillRule="evenodd"
    />
  </Icon>
);

export const OutlineIcon = () => (
  <Icon>
    <path d="M2 3.5h1.6M5.4 3.5H14M4 8h1.6M7.4 8H14M4 12.5h1.6M7.4 12.5H14" />
  </Icon>
);

export const CloseIcon = () => (
  <Icon strokeWidth={1.4}>
    <path d="m4 4 8 8M12 4l-8 8" />
  </Icon>
);

export const CheckIcon = () => (
  <Icon strokeWidth={1.6}>
    <path d="m3 8.4 3.2 3.2L13 4.6" />
  </Icon>
);
