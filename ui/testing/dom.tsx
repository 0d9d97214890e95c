import { act, type ReactNode } from "react";
import { createRoot } from "react-dom/client";

// Helpers for component tests in jsdom: mount, let host calls settle, and
// send the events a person would.

export { settle } from "./settle";

/**
 * Runs work inside act() the asynchronous way: act() then also flushes the
 * effects it caused and the promise chains they started.
 */
export function inAct(work: () => void): Promise<void> {
  return act(() => {
    work();
    return Promise.resolve();
  });
}

export interface Mounted {
  readonly container: HTMLElement;
  rerender(node: ReactNode): Promise<void>;
  unmount(): Promise<void>;
}

export async function mount(node: ReactNode): Promise<Mounted> {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container);
  await inAct(() => root.render(node));
  return {
    container,
    rerender: (next) => inAct(() => root.render(next)),
    unmount: async () => {
      await inAct(() => root.unmount());
      container.remove();
    },
  };
}

export async function mouse(
  target: Element | Window,
  type: string,
  init: MouseEventInit = {},
): Promise<void> {
  await inAct(() => {
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, ...init }));
  });
}

export async function click(target: Element): Promise<void> {
  await mouse(target, "click");
}

export async function key(target: Element | Window, keyName: string): Promise<void> {
  await inAct(() => {
    target.dispatchEvent(new KeyboardEvent("keydown", { key: keyName, bubbles: true, cancelable: true }));
  });
}

/** Types into a React-controlled input as a person would. */
export async function typeInto(input: HTMLInputElement, value: string): Promise<void> {
  await inAct(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

export function query<T extends Element = HTMLElement>(root: ParentNode, selector: string): T {
  const found = root.querySelector<T>(selector);
  if (!found) throw new Error(`Nothing matches ${selector}`);
  return found;
}

export const texts = (root: ParentNode, selector: string): string[] =>
  Array.from(root.querySelectorAll(selector), (e) => e.textContent ?? "");
