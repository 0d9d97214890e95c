import { isMacPlatform } from "../i18n/i18n";
import { runCommand, type CommandName, type CommandTargets } from "./commandTable";
import { subscribeHostEvent } from "../bridge/events";
import { isTextField } from "./textFields";

/** The parts of a key press the table looks at. */
export interface KeyPress {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly shiftKey: boolean;
  readonly target: EventTarget | null;
}

interface Shortcut {
  /** Letters compare case-insensitively. */
  readonly keys: readonly string[];
  /** The command, or null when the key keeps its default meaning and nothing else is tried. */
  readonly command: (press: KeyPress, mac: boolean) => CommandName | null | undefined;
}

const always =
  (name: CommandName): Shortcut["command"] =>
  () =>
    name;

// Tried in order; the first row whose key matches and whose command is not
// undefined decides. undefined lets the following rows have their turn.
export const SHORTCUTS: readonly Shortcut[] = [
  { keys: ["["], command: always("historyBack") },
  { keys: ["]"], command: always("historyForward") },
  { keys: ["b"], command: always("toggleSidebar") },
  { keys: ["a"], command: (press) => (isTextField(press.target) ? null : "selectAllInPane") },
  { keys: ["c"], command: (press) => (press.shiftKey ? "copyMarkdownSelectionOrFile" : undefined) },
  { keys: ["w"], command: (press) => (press.shiftKey ? undefined : "closeFocusedFile") },
  // On a Mac the menu's own accelerator opens the folder dialog.
  { keys: ["o"], command: (_, mac) => (mac ? undefined : "pickFolder") },
  { keys: ["=", "+"], command: always("zoomIn") },
  { keys: ["-"], command: always("zoomOut") },
  { keys: ["0"], command: always("actualSize") },
];

/** The command a key press stands for, or null when the page leaves the key alone. */
export function matchShortcut(press: KeyPress, mac: boolean = isMacPlatform): CommandName | null {
  if (!press.ctrlKey && !press.metaKey) return null;
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key;
  for (const shortcut of SHORTCUTS) {
    if (!shortcut.keys.includes(key)) continue;
    const command = shortcut.command(press, mac);
    if (command !== undefined) return command;
  }
  return null;
}

/** Back (3) and forward (4) buttons move the focused pane's history. */
export function mouseCommand(button: number): CommandName | null {
  if (button === 3) return "historyBack";
  if (button === 4) return "historyForward";
  return null;
}

/**
 * Listens for shortcuts and the mouse's history buttons on the window, after
 * the page's own elements had their turn. Returns the disposer.
 */
export function installCommandInputs(
  win: Window,
  targets: { readonly current: CommandTargets },
  mac: boolean = isMacPlatform,
): () => void {
  const onKey = (event: KeyboardEvent) => {
    const name = matchShortcut(event, mac);
    if (!name) return;
    event.preventDefault();
    void runCommand(name, targets.current);
  };
  const onMouseUp = (event: MouseEvent) => {
    const name = mouseCommand(event.button);
    if (!name) return;
    event.preventDefault();
    void runCommand(name, targets.current);
  };
  win.addEventListener("keydown", onKey);
  win.addEventListener("mouseup", onMouseUp);
  return () => {
    win.removeEventListener("keydown", onKey);
    win.removeEventListener("mouseup", onMouseUp);
  };
}

/**
 * The side buttons as the shell reports them where the web view does not
 * tell them apart itself (WebKitGTK): the payload names the page's button.
 */
export function listenShellMouseButtons(targets: { readonly current: CommandTargets }): () => void {
  return subscribeHostEvent("shell:mouse-button", ({ button }) => {
    const name = mouseCommand(button);
    if (name) void runCommand(name, targets.current);
  });
}
