import { commandLabel } from "../commands/commandTable";
import type { ReactNode } from "react";
import type { NodeEntry } from "../bridge/commands";
import { cx } from "../common/cx";
import { IconButton } from "../common/IconButton";
import { translate, type MessageKey } from "../i18n/i18n";
import {
  BackIcon,
  ChangeDownIcon,
  ChangeUpIcon,
  CheckIcon,
  CloseIcon,
  CopyMarkdownIcon,
  CopyPathIcon,
  EditorIcon,
  ForwardIcon,
  OutlineIcon,
  ReloadIcon,
  RevealIcon,
  RightPaneIcon,
  SidebarIcon,
} from "./icons";
import { isolated, paneDisplay } from "./paneDisplay";
import { useCopyFeedback } from "./useCopyFeedback";

export interface PaneHeaderProps {
  readonly pane: "main" | "right";
  readonly path: string;
  /** The document's whole text, for copying as Markdown. */
  readonly text: string;
  readonly roots: readonly NodeEntry[];
  readonly focused: boolean;
  readonly reloadTime: string | null;
  /** Marks of what the last reload changed; 0 hides the count and its buttons. */
  readonly changeCount: number;
  readonly onStepChange: (direction: 1 | -1) => void;
  readonly onClearChanges: () => void;
  /** The file is gone from disk; the pane still shows the last text read. */
  readonly missing?: boolean;
  readonly canBack: boolean;
  readonly canForward: boolean;
  readonly outlineOpen: boolean;
  readonly outlineAvailable: boolean;
  readonly onToggleSidebar: () => void;
  readonly onBack: () => void;
  readonly onForward: () => void;
  readonly onReload: () => void;
  /** Resolve true on success; failures are reported by the caller. */
  readonly onCopyPath: () => Promise<boolean>;
  readonly onCopyText: (text: string) => Promise<boolean>;
  readonly onReveal: () => void;
  readonly onOpenInEditor: () => void;
  readonly onOpenRight: () => void;
  readonly onToggleOutline: () => void;
  readonly onClose: () => void;
}

interface ToolProps {
  readonly label: MessageKey;
  readonly onClick: () => void;
  readonly disabled?: boolean;
  readonly className?: string | false;
  readonly pressed?: boolean;
  readonly children: ReactNode;
}

export function PaneTool({ label, onClick, disabled, className, pressed, children }: ToolProps) {
  return (
    <IconButton
      className={cx("pane-tool", className)}
      label={translate(label)}
      pressed={pressed}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </IconButton>
  );
}

const Separator = () => <span className="pane-tool-sep" aria-hidden="true" />;

function PanePath({ path, roots }: { path: string; roots: readonly NodeEntry[] }) {
  const display = paneDisplay(path, roots);
  if (display.kind === "whole") {
    return (
      <span className="pane-header-path" title={path}>
        {isolated(path)}
      </span>
    );
  }
  return (
    <span className="pane-header-path split" title={path}>
      <span className="pane-header-root">{display.root}/</span>
      <span className="pane-header-rel">{isolated(display.rel)}</span>
    </span>
  );
}

/** How many changes the last reload made, with steps through them and a way to clear the marks. */
function ChangeControls(props: { count: number; onStep: (direction: 1 | -1) => void; onClear: () => void }) {
  const text =
    props.count === 1
      ? translate("changeCountOne")
      : translate("changeCount", { count: String(props.count) });
  return (
    <span className="pane-changes" role="group" aria-label={text}>
      <span className="pane-changes-count">{text}</span>
      <PaneTool label="changePrevious" onClick={() => props.onStep(-1)}>
        <ChangeUpIcon />
      </PaneTool>
      <PaneTool label="changeNext" onClick={() => props.onStep(1)}>
        <ChangeDownIcon />
      </PaneTool>
      <PaneTool label="changeClear" className="pane-changes-clear" onClick={props.onClear}>
        <CloseIcon />
      </PaneTool>
    </span>
  );
}

/** The header of a pane showing a document: its path, then its tools. */
export function PaneHeader(props: PaneHeaderProps) {
  const main = props.pane === "main";
  const [copied, copy] = useCopyFeedback<"path" | "markdown">();
  const copyMarkdown = () => {
    if (props.text !== "") copy("markdown", () => props.onCopyText(props.text));
  };
  return (
    <header className={cx("pane-header", props.focused && "focused")}>
      <div className="pane-header-row">
        <PanePath path={props.path} roots={props.roots} />
        {props.missing && (
          <span className="pane-header-missing" title={translate("paneFileGoneTitle")}>
            {translate("paneFileGone")}
          </span>
        )}
        {props.reloadTime !== null && (
          <span className="pane-header-reloaded">{translate("reloadedAt", { time: props.reloadTime })}</span>
        )}
        {props.changeCount > 0 && (
          <ChangeControls
            count={props.changeCount}
            onStep={props.onStepChange}
            onClear={props.onClearChanges}
          />
        )}
        {!main && (
          <PaneTool label="closeRightPane" className="pane-close" onClick={props.onClose}>
            <CloseIcon />
          </PaneTool>
        )}
      </div>
      <div className="pane-header-row pane-header-tools">
        {main && (
          <>
            <PaneTool label={commandLabel("toggle-sidebar")} onClick={props.onToggleSidebar}>
              <SidebarIcon />
            </PaneTool>
            <Separator />
          </>
        )}
        <PaneTool label={commandLabel("history-back")} disabled={!props.canBack} onClick={props.onBack}>
          <BackIcon />
        </PaneTool>
        <PaneTool
          label={commandLabel("history-forward")}
          disabled={!props.canForward}
          onClick={props.onForward}
        >
          <ForwardIcon />
        </PaneTool>
        <PaneTool label="reloadTitle" onClick={props.onReload}>
          <ReloadIcon />
        </PaneTool>
        <Separator />
        <PaneTool
          label="copyPath"
          className={copied === "path" && "copied"}
          onClick={() => copy("path", props.onCopyPath)}
        >
          {copied === "path" ? <CheckIcon /> : <CopyPathIcon />}
        </PaneTool>
        <PaneTool label="copyMarkdown" className={copied === "markdown" && "copied"} onClick={copyMarkdown}>
          {copied === "markdown" ? <CheckIcon /> : <CopyMarkdownIcon />}
        </PaneTool>
        <PaneTool label="showInFileManager" onClick={props.onReveal}>
          <RevealIcon />
        </PaneTool>
        <PaneTool label="openInEditor" onClick={props.onOpenInEditor}>
          <EditorIcon />
        </PaneTool>
        <span className="pane-tool-spacer" />
        {main && (
          <PaneTool label="openRightTitle" onClick={props.onOpenRight}>
            <RightPaneIcon />
          </PaneTool>
        )}
        <PaneTool
          label={commandLabel("toggle-outline")}
          className={props.outlineOpen && "on"}
          pressed={props.outlineOpen}
          disabled={!props.outlineAvailable}
          onClick={props.onToggleOutline}
        >
          <OutlineIcon />
        </PaneTool>
      </div>
    </header>
  );
}
