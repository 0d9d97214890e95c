// The page side of the host bridge: names and shapes of what crosses it.

/** The structured rejection of read_markdown_file; every other command rejects with a sentence. */
export interface ErrorInfo {
  readonly code: string;
  readonly params: Readonly<Record<string, string>>;
  readonly message: string;
}

/** A rejection exactly as the host produced it. */
export type HostError = string | ErrorInfo;

export type HostEvent =
  | "lumvar://file-changed"
  | "lumvar://watch-error"
  /** Payload: an open folder of the tree, as the page named it, whose entries changed. */
  | "lumvar://dir-changed"
  | "lumvar://menu"
  | "lumvar://always-on-top"
  | "lumvar://open-files"
  | `shell:${string}`;

export type Unlisten = () => void;

/** What the host injects as window.lumvar before any page script runs. */
export interface LumvarGlobal {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
}

declare global {
  interface Window {
    lumvar?: LumvarGlobal;
  }
}
