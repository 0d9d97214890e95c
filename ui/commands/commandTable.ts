import { subscribeHostEvent } from "../bridge/events";

// The menu bar, the keyboard and the mouse reach the same named actions. The
// table is rebuilt by the application as its state changes and read through a
// ref, so handlers registered once at mount always act on the latest state.

export const ACTION_NAMES = [
  "pickFolder",
  "toggleRightPane",
  "toggleOutline",
  "selectAllInPane",
  "openWebsite",
  "closeFocusedFile",
  "zoomIn",
  "zoomOut",
  "actualSize",
  "printFocusedPane",
  "copyMarkdownSelectionOrFile",
] as const;

export type ActionName = (typeof ACTION_NAMES)[number];

/** Each action acts on the state current when it runs; a returned promise is awaited for errors. */
export type ActionTable = Readonly<Record<ActionName, () => unknown>>;

/** Everything an input can ask for: the actions plus what acts on the layout and history directly. */
export type CommandName = ActionName | "toggleSidebar" | "historyBack" | "historyForward";

export interface CommandTargets {
  readonly actions: ActionTable;
  /** Flips `sidebarVisible`. */
  toggleSidebar(): void;
  /** Moves the focused pane's history one step. */
  navigateHistory(step: -1 | 1): unknown;
  /** An action that failed unexpectedly; shown as an error notice. */
  onError(error: unknown): void;
}

export const MENU_COMMANDS: Readonly<Record<string, CommandName>> = {
  "add-folder": "pickFolder",
  "close-file": "closeFocusedFile",
  print: "printFocusedPane",
  "select-all": "selectAllInPane",
  "copy-markdown": "copyMarkdownSelectionOrFile",
  "toggle-sidebar": "toggleSidebar",
  "toggle-right-pane": "toggleRightPane",
  "toggle-outline": "toggleOutline",
  "zoom-in": "zoomIn",
  "zoom-out": "zoomOut",
  "actual-size": "actualSize",
  "help-website": "openWebsite",
};

function perform(name: CommandName, targets: CommandTargets): unknown {
  switch (name) {
    case "toggleSidebar":
      return targets.toggleSidebar();
    case "historyBack":
      return targets.navigateHistory(-1);
    case "historyForward":
      return targets.navigateHistory(1);
    default:
      return targets.actions[name]();
  }
}

/** Runs a command; a throw or a rejection becomes the targets' error report. */
export function runCommand(name: CommandName, targets: CommandTargets): Promise<void> {
  return Promise.resolve()
    .then(() => perform(name, targets))
    .then(
      () => undefined,
      (error: unknown) => targets.onError(error),
    );
}

/** The command a menu identifier stands for; identifiers the page does not handle give null. */
export function menuCommand(id: unknown): CommandName | null {
  return typeof id === "string" && Object.hasOwn(MENU_COMMANDS, id) ? (MENU_COMMANDS[id] ?? null) : null;
}

/** Answers the menu bar's items until the returned disposer runs. */
export function listenMenu(targets: { readonly current: CommandTargets }): () => void {
  return subscribeHostEvent("lumvar://menu", (id) => {
    const name = menuCommand(id);
    if (name) void runCommand(name, targets.current);
  });
}
