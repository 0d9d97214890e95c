import { describe, expect, it } from "vitest";
import { initialAppState } from "../state/appState";
import { createAppStore } from "../state/store";
import { installFakeHost } from "../testing/fakeHost";
import { settle } from "../testing/settle";
import { COMMANDS, commandById, type Command, type CommandContext, type CommandId } from "./commandTable";
import {
  bindingMatches,
  commandForButton,
  commandForKey,
  installCommandInputs,
  listenMenu,
  listenShellMouseButtons,
  type KeyPress,
} from "./shortcuts";

const input = document.createElement("input");
const textarea = document.createElement("textarea");
const checkbox = Object.assign(document.createElement("input"), { type: "checkbox" });
const div = document.createElement("div");

const press = (key: string, extra: Partial<KeyPress> = {}): KeyPress => ({
  key,
  ctrlKey: true,
  metaKey: false,
  shiftKey: false,
  target: div,
  ...extra,
});

const context = (): CommandContext => ({ store: createAppStore(), lightbox: () => null });

/** The real table's inputs, each command logging its id instead of acting. */
function recordingTable(log: string[]): Command[] {
  return COMMANDS.map((command) => ({ ...command, enabled: undefined, perform: () => log.push(command.id) }));
}

describe("keys", () => {
  it.each<[string, KeyPress, boolean, CommandId | null]>([
    ["Ctrl+[", press("["), false, "history-back"],
    ["Ctrl+]", press("]"), false, "history-forward"],
    ["Cmd+[ on a Mac", press("[", { ctrlKey: false, metaKey: true }), true, "history-back"],
    ["Ctrl+B", press("b"), false, "toggle-sidebar"],
    ["Ctrl+Shift+B (letters ignore case)", press("B", { shiftKey: true }), false, "toggle-sidebar"],
    ["Ctrl+A in the page", press("a"), false, "select-all"],
    ["Ctrl+A in a text input keeps its meaning", press("a", { target: input }), false, null],
    ["Ctrl+A in a text area keeps its meaning", press("A", { target: textarea }), false, null],
    ["Ctrl+Shift+A in a text input too", press("a", { target: input, shiftKey: true }), false, null],
    ["Ctrl+A on a checkbox selects the pane", press("a", { target: checkbox }), false, "select-all"],
    ["Ctrl+Shift+C", press("C", { shiftKey: true }), false, "copy-markdown"],
    ["Ctrl+C is left to the page", press("c"), false, null],
    ["Ctrl+W", press("w"), false, "close-file"],
    ["Ctrl+Shift+W is not close", press("W", { shiftKey: true }), false, null],
    ["Ctrl+O elsewhere", press("o"), false, "add-folder"],
    ["Cmd+O on a Mac is the menu's", press("o", { ctrlKey: false, metaKey: true }), true, null],
    ["Ctrl+O on a Mac too", press("o"), true, null],
    ["Ctrl+=", press("="), false, "zoom-in"],
    ["Ctrl+Shift+= gives +", press("+", { shiftKey: true }), false, "zoom-in"],
    ["Ctrl+-", press("-"), false, "zoom-out"],
    ["Ctrl+0", press("0"), false, "actual-size"],
    ["no modifier", press("b", { ctrlKey: false }), false, null],
    ["Ctrl+F is not ours", press("f"), false, null],
    ["Ctrl+Escape", press("Escape"), false, null],
  ])("%s", (_, keyPress, mac, expected) => {
    expect(commandForKey(keyPress, mac)?.id ?? null).toBe(expected);
  });

  it("no press is claimed by two commands", () => {
    const keys = COMMANDS.flatMap((command) => command.keys.map((binding) => binding.key));
    const presses = keys.flatMap((key) =>
      [key, key.toUpperCase()].flatMap((k) =>
        [false, true].flatMap((shiftKey) =>
          [div, input, checkbox].map((target) => press(k, { shiftKey, target })),
        ),
      ),
    );
    for (const mac of [false, true]) {
      for (const p of presses) {
        const claiming = COMMANDS.filter((c) => c.keys.some((binding) => bindingMatches(binding, p, mac)));
        expect(claiming.map((c) => c.id).length, `${p.key} shift ${p.shiftKey} mac ${mac}`).toBeLessThan(2);
      }
    }
  });
});

describe("the table", () => {
  it("names each command, button and label once", () => {
    const ids = COMMANDS.map((c) => c.id);
    expect(new Set(ids).size).toBe(ids.length);
    const buttons = COMMANDS.flatMap((c): readonly number[] => ("buttons" in c ? c.buttons : []));
    expect(new Set(buttons).size).toBe(buttons.length);
  });

  it.each<[number, CommandId | null]>([
    [3, "history-back"],
    [4, "history-forward"],
    [0, null],
    [1, null],
    [2, null],
  ])("mouse button %s gives %s", (button, expected) => {
    expect(commandForButton(button)?.id ?? null).toBe(expected);
  });

  it.each<[string, CommandId, boolean]>([
    ["history back with nothing behind", "history-back", false],
    ["the outline without one", "toggle-outline", false],
    ["the right pane with no document", "toggle-right-pane", false],
    ["close with no document (it closes the window)", "close-file", true],
  ])("%s: enabled %s", (_, id, expected) => {
    const command = commandById(id);
    expect(command?.enabled?.(context()) ?? true).toBe(expected);
  });

  it("enables history and the outline once there is something to act on", () => {
    const store = createAppStore({
      ...initialAppState(),
      mainDoc: { path: "/w/b.md", content: "# b" },
      outlineAvailable: { main: true, right: false },
    });
    store.memory.history.main = {
      stack: [
        { path: "/w/a.md", place: null },
        { path: "/w/b.md", place: null },
      ],
      idx: 1,
    };
    const live = { store, lightbox: () => null };
    const enabled = (id: CommandId) => commandById(id)?.enabled?.(live);
    expect([enabled("history-back"), enabled("history-forward"), enabled("toggle-outline")]).toEqual([
      true,
      false,
      true,
    ]);
  });
});

describe("installCommandInputs", () => {
  it("runs the command and prevents only handled inputs' defaults", async () => {
    const log: string[] = [];
    const stop = installCommandInputs(window, context(), false, recordingTable(log));
    const handled = new KeyboardEvent("keydown", { key: "w", ctrlKey: true, cancelable: true });
    const ignored = new KeyboardEvent("keydown", { key: "c", ctrlKey: true, cancelable: true });
    window.dispatchEvent(handled);
    window.dispatchEvent(ignored);
    const back = new MouseEvent("mouseup", { button: 3, cancelable: true });
    window.dispatchEvent(back);
    window.dispatchEvent(new MouseEvent("mouseup", { button: 4, cancelable: true }));
    window.dispatchEvent(new MouseEvent("mouseup", { button: 0, cancelable: true }));
    await settle();
    expect(log).toEqual(["close-file", "history-back", "history-forward"]);
    expect([handled.defaultPrevented, ignored.defaultPrevented, back.defaultPrevented]).toEqual([
      true,
      false,
      true,
    ]);
    stop();
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "b", ctrlKey: true }));
    await settle();
    expect(log).toHaveLength(3);
  });

  it("a command with nothing to act on takes its key and does nothing", async () => {
    const log: string[] = [];
    const table = recordingTable(log).map((c) => ({ ...c, enabled: () => false }));
    const stop = installCommandInputs(window, context(), false, table);
    const key = new KeyboardEvent("keydown", { key: "[", ctrlKey: true, cancelable: true });
    window.dispatchEvent(key);
    await settle();
    stop();
    expect(log).toEqual([]);
    expect(key.defaultPrevented).toBe(true);
  });

  it("a command that throws or rejects becomes an error notice", async () => {
    const failing = (id: string, perform: () => unknown) =>
      recordingTable([]).map((c) => (c.id === id ? { ...c, perform } : c));
    const notices: (string | undefined)[] = [];
    for (const [id, key, perform] of [
      ["zoom-in", "=", () => Promise.reject(new Error("lightbox gone"))],
      [
        "zoom-out",
        "-",
        () => {
          throw new Error("boom");
        },
      ],
    ] as const) {
      const ctx = context();
      const stop = installCommandInputs(window, ctx, false, failing(id, perform));
      window.dispatchEvent(new KeyboardEvent("keydown", { key, ctrlKey: true }));
      await settle();
      stop();
      notices.push(ctx.store.state.notice?.message);
    }
    expect(notices).toEqual(["lightbox gone", "boom"]);
  });
});

describe("listenShellMouseButtons", () => {
  it("moves the history for the buttons the shell names and ignores anything else", async () => {
    const host = installFakeHost();
    const log: string[] = [];
    const stop = listenShellMouseButtons(context(), recordingTable(log));
    await settle();
    for (const payload of [{ button: 3 }, { button: 4 }, { button: 0 }, { button: "3" }, 3, null, {}]) {
      host.emit("shell:mouse-button", payload);
    }
    await settle();
    expect(log).toEqual(["history-back", "history-forward"]);
    stop();
    host.emit("shell:mouse-button", { button: 3 });
    await settle();
    expect(log).toHaveLength(2);
  });
});

describe("menu identifiers", () => {
  it.each<[string, CommandId | null]>([
    ["add-folder", "add-folder"],
    ["close-file", "close-file"],
    ["print", "print"],
    ["select-all", "select-all"],
    ["copy-markdown", "copy-markdown"],
    ["toggle-sidebar", "toggle-sidebar"],
    ["toggle-right-pane", "toggle-right-pane"],
    ["toggle-outline", "toggle-outline"],
    ["zoom-in", "zoom-in"],
    ["zoom-out", "zoom-out"],
    ["actual-size", "actual-size"],
    ["help-website", "help-website"],
    ["close-window", null],
    ["toggle-always-on-top", null],
    ["constructor", null],
    ["__proto__", null],
    ["", null],
  ])("%s → %s", (id, expected) => {
    expect(commandById(id)?.id ?? null).toBe(expected);
  });

  it("the menu event runs the command it names", async () => {
    const host = installFakeHost();
    const log: string[] = [];
    const stop = listenMenu(context(), recordingTable(log));
    await settle();
    host.emit("lumvar://menu", "toggle-sidebar");
    host.emit("lumvar://menu", "zoom-in");
    host.emit("lumvar://menu", 42);
    host.emit("lumvar://menu", "unknown-item");
    await settle();
    expect(log).toEqual(["toggle-sidebar", "zoom-in"]);
    stop();
    host.emit("lumvar://menu", "zoom-in");
    await settle();
    expect(log).toHaveLength(2);
  });
});
