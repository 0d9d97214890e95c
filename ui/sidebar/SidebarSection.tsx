import type { MouseEvent, ReactNode } from "react";
import { cx } from "../common/cx";
import { IconButton } from "../common/IconButton";
import { translate } from "../i18n/i18n";

interface SidebarSectionProps {
  readonly title: string;
  readonly collapsed: boolean;
  readonly onToggle: () => void;
  /** Tool buttons, shown only while the section is open. */
  readonly actions?: ReactNode;
  readonly className?: string;
  readonly children?: ReactNode;
}

/** A sidebar section whose heading folds it away. */
export function SidebarSection({
  title,
  collapsed,
  onToggle,
  actions,
  className,
  children,
}: SidebarSectionProps) {
  const onHeadingClick = (event: MouseEvent) => {
    // Tool buttons have their own actions, enabled or not.
    if ((event.target as Element).closest(".sidebar-heading-actions")) return;
    onToggle();
  };
  return (
    <section className={cx("sidebar-section", className)}>
      <div
        className="sidebar-heading sidebar-heading-toggle"
        title={translate("sectionToggle")}
        onClick={onHeadingClick}
      >
        <button type="button" className="sidebar-heading-button" aria-expanded={!collapsed}>
          <span className="sidebar-heading-caret" aria-hidden="true">
            {collapsed ? "▸" : "▾"}
          </span>
          <span className="sidebar-heading-title">{title}</span>
        </button>
        {!collapsed && actions && <div className="sidebar-heading-actions">{actions}</div>}
      </div>
      {!collapsed && children}
    </section>
  );
}

interface SidebarToolProps {
  readonly glyph: ReactNode;
  readonly title: string;
  readonly disabled?: boolean;
  readonly onClick: () => void;
}

export function SidebarTool({ glyph, title, disabled = false, onClick }: SidebarToolProps) {
  return (
    <IconButton className="sidebar-tool" label={title} disabled={disabled} onClick={onClick}>
      {glyph}
    </IconButton>
  );
}
