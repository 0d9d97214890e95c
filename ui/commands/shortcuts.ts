import { subscribeHostEvent } from "../bridge/events";
import { isMacPlatform } from "../i18n/i18n";
import {
  commandById,
  COMMANDS,
  runCommand,
  type Command,
  type CommandContext,
  type KeyBinding,
  type KeyPress,
} from "./commandTable";
import { installWheelZoom } from "./wheelZoom";

// The inputs that reach the command table: keys with Ctrl (Cmd on a Mac),
// the mouse's side buttons, and the menu bar's items.

export type { KeyPress } from "./commandTable";

/** Whether a press with Ctrl or Cmd held is this binding's. */
export function bindingMatches(binding: KeyBinding, press: KeyPress, mac: boolean): boolean {
  const ctrl = press.ctrlKey || press.metaKey;
  const alt = press.altKey === true;
  const modifier = binding.modifier ?? "ctrl";
  if (modifier === "ctrl" ? !ctrl : modifier === "alt" ? !alt || ctrl : alt || ctrl) return false;
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key;
  if (key !== binding.key) return false;
  if (binding.shift !== undefined && binding.shift !== press.shiftKey) return false;
  return binding.when?.(press, mac) ?? true;
}

/** The command a key press stands for, or null when the page leaves the key alone. */
export function commandForKey(
  press: KeyPress,
  mac: boolean = isMacPlatform,
  table: readonly Command[] = COMMANDS,
): Command | null {
  return table.find((command) => command.keys.some((binding) => bindingMatches(binding, press, mac))) ?? null;
}

/** The command a mouse button (page numbering: 3 back, 4 forward) stands for. */
export function commandForButton(button: number, table: readonly Command[] = COMMANDS): Command | null {
  return table.find((command) => command.buttons?.includes(button)) ?? null;
}

/**
 * Listens for the table's keys and mouse buttons on the window, after the
 * page's own elements had their turn. A handled input's default is prevented
 * even while its command has nothing to act on. Returns the disposer.
 */
export function installCommandInputs(
  win: Window,
  context: CommandContext,
  mac: boolean = isMacPlatform,
  table: readonly Command[] = COMMANDS,
): () => void {
  const onKey = (event: KeyboardEvent) => {
    const command = commandForKey(event, mac, table);
    if (!command) return;
    event.preventDefault();
    void runCommand(command, context);
  };
  const onMouseUp = (event: MouseEvent) => {
    const command = commandForButton(event.button, table);
    if (!command) return;
    event.preventDefault();
    void runCommand(command, context);
  };
  win.addEventListener("keydown", onKey);
  win.addEventListener("mouseup", onMouseUp);
  const offWheel = installWheelZoom(win, context, table);
  return () => {
    win.removeEventListener("keydown", onKey);
    win.removeEventListener("mouseup", onMouseUp);
    offWheel();
  };
}

/**
 * The side buttons as the shell reports them where the web view does not
 * tell them apart itself (WebKitGTK): the payload names the page's button.
 */
export function listenShellMouseButtons(
  context: CommandContext,
  table: readonly Command[] = COMMANDS,
): () => void {
  return subscribeHostEvent("shell:mouse-button", ({ button }) => {
    const command = commandForButton(button, table);
    if (command) void runCommand(command, context);
  });
}

/** Answers the menu bar's items until the returned disposer runs; identifiers not in the table are ignored. */
export function listenMenu(context: CommandContext, table: readonly Command[] = COMMANDS): () => void {
  return subscribeHostEvent("lumvar://menu", (id) => {
    const command = commandById(id, table);
    if (command) void runCommand(command, context);
  });
}
