// The CPU the launched app's own host process uses, read from /proc. The
// process is found by the data folder the harness gave it, so another Lumvar
// running on the machine (a reader's, another test's) is never the one measured.
import { readdirSync, readFileSync } from "node:fs";
import { statFields, ticksPerSecond } from "./processTree.mjs";

function cpuTicks(pid) {
  const fields = statFields(`/proc/${pid}/stat`);
  return Number(fields[11]) + Number(fields[12]); // utime + stime, in clock ticks
}

/** The host process of `app` (from e2e/lib/harness.js). */
export function hostPid(app) {
  const mark = `\0LUMVAR_DATA_DIR=${app.dataDir}\0`;
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, "utf8").trim() !== "lumvar") continue;
      if (`\0${readFileSync(`/proc/${entry}/environ`, "latin1")}`.includes(mark)) return Number(entry);
    } catch {
      // gone while we looked, or not ours to read
    }
  }
  throw new Error(`no lumvar process with the data folder ${app.dataDir}`);
}

/** Measures `app`'s host: `during(work)` is its CPU while `work()` runs, as a fraction of one core. */
export function hostCpu(app) {
  const pid = hostPid(app);
  return {
    pid,
    async during(work) {
      const start = cpuTicks(pid);
      const t0 = Date.now();
      await work();
      return (cpuTicks(pid) - start) / ticksPerSecond / ((Date.now() - t0) / 1000);
    },
  };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
