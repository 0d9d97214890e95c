import { setBridge } from "../../bridge/bridge";

export interface BridgeCall {
  readonly command: string;
  readonly args: Record<string, unknown>;
}

/**
 * Puts a recording transport in place of the host. Each command answers
 * through `answer`: a returned value resolves, a thrown value rejects.
 */
export function fakeBridge(answer: (call: BridgeCall) => unknown = () => null): BridgeCall[] {
  const calls: BridgeCall[] = [];
  setBridge({
    invoke: (command, args = {}) => {
      const call = { command, args };
      calls.push(call);
      try {
        return Promise.resolve(answer(call));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    listen: () => Promise.resolve(() => undefined),
  });
  return calls;
}
