import type { CommandArgs, CommandName, CommandResult, LumvarGlobal, Unlisten } from "./protocol";

// The transport under the typed calls of commands.ts and events.ts. Nothing
// outside ui/bridge/ imports this module except the tests' fake host, which
// swaps the transport with setBridge().

let current: LumvarGlobal | null = null;

function transport(): LumvarGlobal {
  if (current) return current;
  if (typeof window !== "undefined" && window.lumvar) return window.lumvar;
  throw new Error("The host bridge is not available");
}

/** Replaces the transport; tests pass a fake, null restores window.lumvar. */
export function setBridge(bridge: LumvarGlobal | null): void {
  current = bridge;
}

/** Commands without arguments are called without them. */
type ArgsParameter<K extends CommandName> = keyof CommandArgs<K> extends never ? [] : [args: CommandArgs<K>];

/** Calls a host command or shell operation; rejects with the host's error value unchanged. */
export function invoke<K extends CommandName>(
  command: K,
  ...args: ArgsParameter<K>
): Promise<CommandResult<K>> {
  try {
    return transport().invoke(command, args[0] ?? {}) as Promise<CommandResult<K>>;
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
}

/** Subscribes to a host event with the raw payload; events.ts decodes it. */
export function listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
  try {
    return transport().listen(event, handler);
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
}
