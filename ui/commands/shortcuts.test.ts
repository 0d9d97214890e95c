import { describe, expect, it } from "vitest";
import { installFakeHost } from "../testing/fakeHost";
import { settle } from "../testing/settle";
import { ACTION_NAMES, listenMenu, menuCommand, type CommandName, type CommandTargets } from "./commandTable";
import {
  installCommandInputs,
  listenShellMouseButtons,
  matchShortcut,
  mouseCommand,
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

describe("matchShortcut", () => {
  it.each<[string, KeyPress, boolean, CommandName | null]>([
    ["Ctrl+[", press("["), false, "historyBack"],
    ["Ctrl+]", press("]"), false, "historyForward"],
    ["Cmd+[ on a Mac", press("[", { ctrlKey: false, metaKey: true }), true, "historyBack"],
    ["Ctrl+B", press("b"), false, "toggleSidebar"],
    ["Ctrl+Shift+B (letters ignore case)", press("B", { shiftKey: true }), false, "toggleSidebar"],
    ["Ctrl+A in the page", press("a"), false, "selectAllInPane"],
    ["Ctrl+A in a text input keeps its meaning", press("a", { target: input }), false, null],
    ["Ctrl+A in a text area keeps its meaning", press("A", { target: textarea }), false, null],
    ["Ctrl+A on a checkbox selects the pane", press("a", { target: checkbox }), false, "selectAllInPane"],
    ["Ctrl+Shift+C", press("C", { shiftKey: true }), false, "copyMarkdownSelectionOrFile"],
    ["Ctrl+C is left to the page", press("c"), false, null],
    ["Ctrl+W", press("w"), false, "closeFocusedFile"],
    ["Ctrl+Shift+W is not close", press("W", { shiftKey: true }), false, null],
    ["Ctrl+O elsewhere", press("o"), false, "pickFolder"],
    ["Cmd+O on a Mac is the menu's", press("o", { ctrlKey: false, metaKey: true }), true, null],
    ["Ctrl+O on a Mac too", press("o"), true, null],
    ["Ctrl+=", press("="), false, "zoomIn"],
    ["Ctrl+Shift+= gives +", press("+", { shiftKey: true }), false, "zoomIn"],
    ["Ctrl+-", press("-"), false, "zoomOut"],
    ["Ctrl+0", press("0"), false, "actualSize"],
    ["no modifier", press("b", { ctrlKey: false }), false, null],
    ["Ctrl+F is not ours", press("f"), false, null],
    ["Ctrl+Escape", press("Escape"), false, null],
  ])("%s", (_, keyPress, mac, expected) => {
    expect(matchShortcut(keyPress, mac)).toBe(expected);
  });

  it("the rows are tried in order: a text field ends the search at A", () => {
    expect(matchShortcut(press("a", { target: input, shiftKey: true }), false)).toBeNull();
  });
});

describe("mouseCommand", () => {
  it.each([
    [3, "historyBack"],
    [4, "historyForward"],
    [0, null],
    [1, null],
    [2, null],
  ])("button %s gives %s", (button, expected) => {
    expect(mouseCommand(button)).toBe(expected);
  });
});

function recordingTargets(log: string[], tag = ""): CommandTargets {
  const actions = Object.fromEntries(ACTION_NAMES.map((name) => [name, () => log.push(`${tag}${name}`)]));
  return {
    actions: actions as unknown as CommandTargets["actions"],
    toggleSidebar: () => log.push(`${tag}toggleSidebar`),
    navigateHistory: (step) => log.push(`${tag}history ${step}`),
    onError: (error) => log.push(`${tag}error ${String(error)}`),
  };
}

describe("installCommandInputs", () => {
  it("runs the current table's command and prevents only handled keys' defaults", async () => {
    const log: string[] = [];
    const ref = { current: recordingTargets(log, "old:") };
    const stop = installCommandInputs(window, ref, false);
    ref.current = recordingTargets(log);
    const handled = new KeyboardEvent("keydown", { key: "w", ctrlKey: true, cancelable: true });
    const ignored = new KeyboardEvent("keydown", { key: "c", ctrlKey: true, cancelable: true });
    window.dispatchEvent(handled);
    window.dispatchEvent(ignored);
    const back = new MouseEvent("mouseup", { button: 3, cancelable: true });
    window.dispatchEvent(back);
    window.dispatchEvent(new MouseEvent("mouseup", { button: 4, cancelable: true }));
    window.dispatchEvent(new MouseEvent("mouseup", { button: 0, cancelable: true }));
    await settle();
    expect(log).toEqual(["closeFocusedFile", "history -1", "history 1"]);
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

  it("an action that throws or rejects becomes an error report", async () => {
    const log: string[] = [];
    const targets = recordingTargets(log);
    const ref = {
      current: {
        ...targets,
        actions: {
          ...targets.actions,
          zoomIn: () => Promise.reject("lightbox gone"),
          zoomOut: () => {
            throw new Error("boom");
          },
        },
      },
    };
    const stop = installCommandInputs(window, ref, false);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "=", ctrlKey: true }));
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "-", ctrlKey: true }));
    await settle();
    stop();
    expect(log.sort()).toEqual(["error Error: boom", "error lightbox gone"]);
  });
});

describe("listenShellMouseButtons", () => {
  it("moves the history for the buttons the shell names and ignores anything else", async () => {
    const host = installFakeHost();
    const log: string[] = [];
    const stop = listenShellMouseButtons({ current: recordingTargets(log) });
    await settle();
    for (const payload of [{ button: 3 }, { button: 4 }, { button: 0 }, { button: "3" }, 3, null, {}]) {
      host.emit("shell:mouse-button", payload);
    }
    await settle();
    expect(log).toEqual(["history -1", "history 1"]);
    stop();
    host.emit("shell:mouse-button", { button: 3 });
    await settle();
    expect(log).toHaveLength(2);
  });
});

describe("menu identifiers", () => {
  it.each<[string, CommandName | null]>([
    ["add-folder", "pickFolder"],
    ["close-file", "closeFocusedFile"],
    ["print", "printFocusedPane"],
    ["select-all", "selectAllInPane"],
    ["copy-markdown", "copyMarkdownSelectionOrFile"],
    ["toggle-sidebar", "toggleSidebar"],
    ["toggle-right-pane", "toggleRightPane"],
    ["toggle-outline", "toggleOutline"],
    ["zoom-in", "zoomIn"],
    ["zoom-out", "zoomOut"],
    ["actual-size", "actualSize"],
    ["help-website", "openWebsite"],
    ["close-window", null],
    ["toggle-always-on-top", null],
    ["constructor", null],
    ["__proto__", null],
    ["", null],
  ])("%s → %s", (id, expected) => {
    expect(menuCommand(id)).toBe(expected);
  });

  it("the menu event runs the command on the table current when it arrives", async () => {
    const host = installFakeHost();
    const log: string[] = [];
    const ref = { current: recordingTargets(log, "old:") };
    const stop = listenMenu(ref);
    await settle();
    ref.current = recordingTargets(log);
    host.emit("lumvar://menu", "toggle-sidebar");
    host.emit("lumvar://menu", "zoom-in");
    host.emit("lumvar://menu", 42);
    host.emit("lumvar://menu", "unknown-item");
    await settle();
    expect(log).toEqual(["toggleSidebar", "zoomIn"]);
    stop();
    host.emit("lumvar://menu", "zoom-in");
    await settle();
    expect(log).toHaveLength(2);
  });
});
