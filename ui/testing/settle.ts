import { act } from "react";

// Tests run React updates inside act(); outside a test runner's React set-up
// this flag says act() is expected here.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/**
 * Lets pending promise chains (fake host calls and what follows them) run to
 * the end, and React render what they changed. Works under fake timers too:
 * it waits on microtasks only.
 */
export async function settle(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i++) {
    await act(async () => {
      for (let turn = 0; turn < 10; turn++) await Promise.resolve();
    });
  }
}
