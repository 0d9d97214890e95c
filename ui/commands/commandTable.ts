import { showError, showNotice } from "../state/notices";
import {
  canNavigate,
  canToggleOutline,
  closeFocusedFile,
  navigateHistory,
  toggleOutline,
  toggleRightPane,
} from "../workspace/paneOps";
import { pickFolder } from "../workspace/rootOps";
import { clearFocusedChanges } from "../state/changeRecords";
import type { AppStore } from "../state/store";
import { preparePrintDiagrams, printFocusedPane } from "../document";
import type { MessageKey } from "../i18n/i18n";
import { openWebsite } from "../settings/helpWebsite";
import { copyMarkdownSelectionOrFile, selectAllInPane } from "./paneSelection";
import { isTextField } from "./textFields";
import { zoom, type LightboxZoom } from "./zoom";

// Every command the menu bar, the keyboard and the mouse can ask for, once:
// its identifier (the menu bar's), its label, its keys and buttons, when it
// has something to act on, and what it does. Each reads the state when it
// runs, so inputs registered once always act on the latest state.

/** What a command acts on. */
export interface CommandContext {
  readonly store: AppStore;
  /** The enlarged diagram's zoom while one is open, else null. */
  lightbox(): LightboxZoom | null;
}

/** The parts of a key press the bindings look at. */
export interface KeyPress {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly shiftKey: boolean;
  /** Absent counts as not held. */
  readonly altKey?: boolean;
  readonly target: EventTarget | null;
}

/** A key that runs a command while Ctrl (Cmd on a Mac) is held, or Alt, or with no modifier. */
export interface KeyBinding {
  /** The modifier held with the key; Ctrl (Cmd) when absent. */
  readonly modifier?: "ctrl" | "alt" | "none";
  /** As the key event names it; letters in lower case and matched in either case. */
  readonly key: string;
  /** Shift must be held (true) or must not be (false); either when absent. */
  readonly shift?: boolean;
  /** Any further condition on the press. */
  readonly when?: (press: KeyPress, mac: boolean) => boolean;
}

export interface Command {
  /** The identifier the menu bar sends for it. */
  readonly id: string;
  /** The catalogue text that names it where the page shows it. */
  readonly label?: MessageKey;
  readonly keys: readonly KeyBinding[];
  /** Mouse buttons, as the page numbers them, that run it. */
  readonly buttons?: readonly number[];
  /** False while it has nothing to act on; its input is taken all the same. */
  readonly enabled?: (context: CommandContext) => boolean;
  /** A returned promise is awaited, so a rejection is reported. */
  readonly perform: (context: CommandContext) => unknown;
}

const key = (name: string, binding: Omit<KeyBinding, "key"> = {}): KeyBinding => ({ key: name, ...binding });
const focused = ({ store }: CommandContext) => store.state.focusedPane;

// Escape clears the marks only when nothing else on screen is waiting for
// it (a find bar, the diagram lightbox, a dialog, a context menu, a text
// field) and there are marks to clear; otherwise the key is left alone.
const escapeClearsMarks = (press: KeyPress) =>
  !isTextField(press.target) &&
  document.querySelector(".search-bar, [role='dialog'], .context-menu") === null &&
  document.querySelector(".markdown-body [data-change]") !== null;

/** The change marks of the focused pane's view, when it has any. */
const focusedMarks = ({ store }: CommandContext) => {
  const pane = store.state.focusedPane === "right" && store.state.rightDoc ? "right" : "main";
  const tracker = store.memory.changeMarks[pane];
  return tracker.getSnapshot().count > 0 ? tracker : null;
};

export const COMMANDS = [
  {
    id: "add-folder",
    label: "addFolder",
    // On a Mac the menu's own accelerator opens the folder dialog.
    keys: [key("o", { when: (_, mac) => !mac })],
    perform: ({ store }) => pickFolder(store),
  },
  {
    id: "close-file",
    keys: [key("w", { shift: false })],
    perform: ({ store }) => closeFocusedFile(store),
  },
  {
    id: "print",
    keys: [],
    perform: ({ store }) =>
      printFocusedPane(store.state.focusedPane, {
        onError: (text) => showNotice(store, "error", text),
        prepareDiagrams: preparePrintDiagrams,
      }),
  },
  {
    id: "select-all",
    // Text the user types keeps its own select-all.
    keys: [key("a", { when: (press) => !isTextField(press.target) })],
    perform: ({ store }) => selectAllInPane({ state: store.state }),
  },
  {
    id: "copy-markdown",
    keys: [key("c", { shift: true })],
    perform: ({ store }) =>
      copyMarkdownSelectionOrFile({
        state: store.state,
        notify: (kind, text) => showNotice(store, kind, text),
      }),
  },
  {
    id: "toggle-sidebar",
    label: "toggleSidebar",
    keys: [key("b")],
    perform: ({ store }) => store.update((s) => ({ sidebarVisible: !s.sidebarVisible })),
  },
  {
    id: "toggle-right-pane",
    keys: [],
    enabled: ({ store }) => store.state.mainDoc !== null || store.state.rightDoc !== null,
    perform: ({ store }) => toggleRightPane(store),
  },
  {
    id: "toggle-outline",
    label: "outlineToggle",
    keys: [],
    enabled: ({ store }) => canToggleOutline(store.state),
    perform: ({ store }) => toggleOutline(store),
  },
  {
    id: "zoom-in",
    keys: [key("="), key("+")],
    perform: (context) => zoom("in", context),
  },
  {
    id: "zoom-out",
    keys: [key("-")],
    perform: (context) => zoom("out", context),
  },
  {
    id: "actual-size",
    keys: [key("0")],
    perform: (context) => zoom("actual", context),
  },
  {
    id: "help-website",
    keys: [],
    perform: ({ store }) => openWebsite(store.state.locale, (kind, text) => showNotice(store, kind, text)),
  },
  {
    id: "next-change",
    label: "changeNext",
    keys: [key("ArrowDown", { modifier: "alt" })],
    enabled: (context) => focusedMarks(context) !== null,
    perform: (context) => focusedMarks(context)?.step(1),
  },
  {
    id: "previous-change",
    label: "changePrevious",
    keys: [key("ArrowUp", { modifier: "alt" })],
    enabled: (context) => focusedMarks(context) !== null,
    perform: (context) => focusedMarks(context)?.step(-1),
  },
  {
    id: "clear-changes",
    label: "changeClear",
    keys: [key("Escape", { modifier: "none", when: escapeClearsMarks })],
    enabled: (context) => focusedMarks(context) !== null,
    perform: ({ store }) => clearFocusedChanges(store),
  },
  {
    id: "history-back",
    label: "back",
    keys: [key("[")],
    buttons: [3],
    enabled: (context) => canNavigate(context.store, focused(context), -1),
    perform: (context) => navigateHistory(context.store, focused(context), -1),
  },
  {
    id: "history-forward",
    label: "forward",
    keys: [key("]")],
    buttons: [4],
    enabled: (context) => canNavigate(context.store, focused(context), 1),
    perform: (context) => navigateHistory(context.store, focused(context), 1),
  },
] as const satisfies readonly Command[];

export type CommandId = (typeof COMMANDS)[number]["id"];

/** The command an identifier names, or null; only the table's own entries count. */
export function commandById(id: string, table: readonly Command[] = COMMANDS): Command | null {
  return table.find((command) => command.id === id) ?? null;
}

/** The label of a command that has one. */
export function commandLabel(id: CommandId): MessageKey {
  const label = commandById(id)?.label;
  if (!label) throw new Error(`The command ${id} has no label`);
  return label;
}

/**
 * Runs a command unless it has nothing to act on; a throw or a rejection
 * becomes an error notice.
 */
export function runCommand(command: Command, context: CommandContext): Promise<void> {
  return Promise.resolve()
    .then(() => ((command.enabled?.(context) ?? true) ? command.perform(context) : undefined))
    .then(
      () => undefined,
      (error: unknown) => showError(context.store, error),
    );
}
