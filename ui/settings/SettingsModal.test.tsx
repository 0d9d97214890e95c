import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultSettings } from "../state/appState";
import { setLocale } from "../i18n/i18n";
import { SettingsModal, type SettingsModalProps } from "./SettingsModal";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  container = document.createElement("div");
  document.body.replaceChildren(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  setLocale("en");
});

function render(overrides: Partial<SettingsModalProps> = {}) {
  const props: SettingsModalProps = {
    settings: { ...defaultSettings(), theme: "dark", fullWidthBody: true },
    locale: "en",
    version: "1.2.3",
    onLocale: vi.fn(),
    onTheme: vi.fn(),
    onHideEmptyDirs: vi.fn(),
    onFullWidthBody: vi.fn(),
    onMarkChanges: vi.fn(),
    onSaveSession: vi.fn(),
    onOpenWebsite: vi.fn(),
    onClose: vi.fn(),
    ...overrides,
  };
  act(() => root.render(<SettingsModal {...props} />));
  return props;
}

const $ = <T extends Element = HTMLElement>(selector: string) => {
  const found = container.querySelector<T>(selector);
  if (!found) throw new Error(`${selector} not rendered`);
  return found;
};

describe("SettingsModal", () => {
  it("shows the current settings in every row", () => {
    render();
    const dialog = $(".settings-backdrop > .settings-modal[role=dialog]");
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(document.getElementById(dialog.getAttribute("aria-labelledby") ?? "")?.textContent).toBe(
      "Settings",
    );
    expect($(".settings-header .pane-tool").title).toBe("Close (Esc)");
    expect($<HTMLSelectElement>("#settings-language.settings-select").value).toBe("en");
    const segment = $(".settings-segment[role=radiogroup]");
    expect(segment.getAttribute("aria-labelledby")).toBe("settings-theme-label");
    const radios = [...segment.querySelectorAll("button[role=radio]")];
    expect(radios.map((b) => [b.textContent, b.getAttribute("aria-checked"), b.className])).toEqual([
      ["Light", "false", ""],
      ["Dark", "true", "on"],
      ["Auto", "false", ""],
    ]);
    const checks = [...container.querySelectorAll<HTMLLabelElement>("label.settings-row.settings-check")];
    expect(
      checks.map((l) => [l.querySelector("input")?.checked, l.querySelector(".settings-label")?.textContent]),
    ).toEqual([
      [true, "Hide folders without Markdown"],
      [true, "Full-width body"],
      [true, "Mark changes on reload"],
      [true, "Save and restore the session"],
    ]);
    expect($(".settings-about-name").textContent).toBe("Lumvar 1.2.3");
    expect($(".settings-about-link").textContent).toBe("lumvar.dev/help");
    expect(
      [...container.querySelectorAll(".settings-about .settings-note")].map((n) => n.textContent),
    ).toEqual([
      "A read-only viewer for AI-written Markdown, on the porch beside your terminal.",
      "Icons: Lucide (ISC)",
    ]);
  });

  it("shows the name alone without a version, and Japanese texts in Japanese", () => {
    setLocale("ja");
    render({ version: "", locale: "ja" });
    expect($(".settings-about-name").textContent).toBe("Lumvar");
    expect($(".settings-title").textContent).toBe("設定");
    expect($<HTMLSelectElement>("#settings-language").value).toBe("ja");
  });

  it("hands every control's change to its callback", () => {
    const props = render();
    act(() => {
      const select = $<HTMLSelectElement>("#settings-language");
      select.value = "ja";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    act(() => $<HTMLButtonElement>(".settings-segment button:first-child").click());
    const boxes = [...container.querySelectorAll<HTMLInputElement>(".settings-check input")];
    act(() => boxes.forEach((box) => box.click()));
    act(() => $<HTMLButtonElement>(".settings-about-link").click());
    expect(props.onLocale).toHaveBeenCalledWith("ja");
    expect(props.onTheme).toHaveBeenCalledWith("light");
    expect(props.onHideEmptyDirs).toHaveBeenCalledWith(false);
    expect(props.onFullWidthBody).toHaveBeenCalledWith(false);
    expect(props.onSaveSession).toHaveBeenCalledWith(false);
    expect(props.onOpenWebsite).toHaveBeenCalledTimes(1);
    expect(props.onClose).not.toHaveBeenCalled();
  });

  it("Escape closes the dialog and reaches no other handler", () => {
    const props = render();
    const elsewhere = vi.fn();
    window.addEventListener("keydown", elsewhere);
    document.addEventListener("keydown", elsewhere, true);
    const escape = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true });
    act(() => void $("#settings-language").dispatchEvent(escape));
    window.removeEventListener("keydown", elsewhere);
    document.removeEventListener("keydown", elsewhere, true);
    expect(props.onClose).toHaveBeenCalledTimes(1);
    expect(elsewhere).not.toHaveBeenCalled();
    expect(escape.defaultPrevented).toBe(true);
  });

  it("other keys pass through", () => {
    const props = render();
    const elsewhere = vi.fn();
    window.addEventListener("keydown", elsewhere);
    act(
      () =>
        void $(".settings-modal").dispatchEvent(new KeyboardEvent("keydown", { key: "a", bubbles: true })),
    );
    window.removeEventListener("keydown", elsewhere);
    expect(elsewhere).toHaveBeenCalledTimes(1);
    expect(props.onClose).not.toHaveBeenCalled();
  });

  it.each([
    [".settings-backdrop", 1],
    [".settings-modal", 0],
    [".settings-about", 0],
  ])("a mouse press on %s closes it %s time(s)", (selector, closes) => {
    const props = render();
    act(() => void $(selector).dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(props.onClose).toHaveBeenCalledTimes(closes);
  });

  it("the close button closes it", () => {
    const props = render();
    act(() => $<HTMLButtonElement>(".settings-header .pane-tool").click());
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it("stops taking Escape once closed", () => {
    const props = render();
    act(() => root.render(<div />));
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    expect(props.onClose).not.toHaveBeenCalled();
  });
});
