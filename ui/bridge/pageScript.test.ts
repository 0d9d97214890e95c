import { describe, expect, it } from "vitest";
// The script the host injects as window.lumvar, as text: the very text the
// build packs into the executable and the page runs.
import script from "./pageBridge.js?raw";

interface PageGlobal {
  webkit: { messageHandlers: { lumvar: { postMessage(message: unknown): Promise<unknown> } } };
  lumvar?: { invoke(command: string, args?: unknown): Promise<unknown> };
}

/** A page whose host answers every message with `reply` and serves `fetch`. */
function page(reply: unknown, fetch: (url: string) => Promise<Response>) {
  const win: PageGlobal = {
    webkit: { messageHandlers: { lumvar: { postMessage: () => Promise.resolve(reply) } } },
  };
  const fetched: string[] = [];
  const logged = (url: string) => {
    fetched.push(url);
    return fetch(url);
  };
  // The host's own script, run as the page runs it, with this page's window and fetch.
  // eslint-disable-next-line @typescript-eslint/no-implied-eval
  const run = new Function("window", "fetch", script) as (
    win: PageGlobal,
    fetch: (url: string) => Promise<Response>,
  ) => void;
  run(win, logged);
  const lumvar = win.lumvar;
  if (!lumvar) throw new Error("the script defined no window.lumvar");
  return { invoke: (command: string) => lumvar.invoke(command, {}), fetched };
}

/** A response whose body arrives in the given byte chunks. */
function streamed(chunks: readonly Uint8Array[], status = 200): Response {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(chunk);
      controller.close();
    },
  });
  return new Response(body, { status });
}

const beside = (url: string) =>
  JSON.stringify({ ok: true, value: { path: "/docs/big.md" }, beside: { member: "content", url } });

describe("the page script", () => {
  it("resolves with the value and rejects with the error the envelope carries", async () => {
    const info = { code: "notMarkdown", params: {}, message: "Only Markdown files can be displayed" };
    const fetch = () => Promise.reject(new Error("nothing to fetch"));
    await expect(
      page(JSON.stringify({ ok: true, value: { path: "/a.md", content: "# A" } }), fetch).invoke("x"),
    ).resolves.toEqual({ path: "/a.md", content: "# A" });
    await expect(page(JSON.stringify({ ok: false, error: info }), fetch).invoke("x")).rejects.toEqual(info);
    // What WebKit sends for a message the host never answered.
    await expect(page(undefined, fetch).invoke("x")).rejects.toBe("The host sent no answer");
  });

  it("fetches a text handed over beside the reply and decodes it across chunk edges", async () => {
    const line = "déjà vu 日本語 😀\n";
    const cases: [string, string, number][] = [
      // Cut inside multi-byte characters: one byte, then odd-sized chunks.
      ["small odd chunks", "# Large log\n" + line.repeat(200), 7],
      // Chunks larger than the slices the page decodes at a time.
      ["megabyte chunks", line.repeat(60_000), 1_100_001],
    ];
    for (const [name, text, size] of cases) {
      const bytes = new TextEncoder().encode(text);
      const chunks = [bytes.subarray(0, 1)];
      for (let at = 1; at < bytes.length; at += size) chunks.push(bytes.subarray(at, at + size));
      const host = page(beside("lumvar://app/text/0123abcd"), () => Promise.resolve(streamed(chunks)));
      const value = (await host.invoke("read_markdown_file")) as Record<string, unknown>;
      expect(host.fetched, name).toEqual(["lumvar://app/text/0123abcd"]);
      expect(value.content === text, name).toBe(true);
      expect(Object.keys(value), name).toEqual(["path", "content"]);
    }
  });

  it("rejects with one clear sentence when the text cannot be fetched", async () => {
    const broken = new ReadableStream<Uint8Array>({
      pull(controller) {
        controller.error(new Error("connection lost"));
      },
    });
    const failures: [string, () => Promise<Response>][] = [
      ["an unknown or used token", () => Promise.resolve(new Response("Not found", { status: 404 }))],
      ["a failed request", () => Promise.reject(new TypeError("Load failed"))],
      ["a body that breaks off", () => Promise.resolve(new Response(broken))],
    ];
    for (const [name, fetch] of failures) {
      await expect(
        page(beside("lumvar://app/text/x"), fetch).invoke("read_markdown_file"),
        name,
      ).rejects.toBe("The host could not hand over the text it read");
    }
  });
});
