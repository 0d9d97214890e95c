// A launched program's whole process tree, read from /proc: the program,
// WebKit's web and network processes and anything else it started.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";

/** The fields of /proc/PID/stat (or .../task/TID/stat) after the command name, from the state on. */
export function statFields(path) {
  const stat = readFileSync(path, "utf8");
  // The command name may hold spaces and parentheses; the fields after its last ")" do not.
  return stat.slice(stat.lastIndexOf(")") + 2).split(" ");
}

/** The parent of every process, from /proc. */
function parents() {
  const map = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      map.set(Number(entry), Number(statFields(`/proc/${entry}/stat`)[1]));
    } catch {
      // gone while we looked
    }
  }
  return map;
}

/** The process and all its descendants. */
export function tree(root) {
  const parentOf = parents();
  const members = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parentOf) {
      if (members.has(parent) && !members.has(pid)) {
        members.add(pid);
        grew = true;
      }
    }
  }
  return [...members];
}

export function processName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "?";
  }
}

export const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());

/**
 * CPU seconds the tree under `root` has used so far, by process name and in
 * all: each live member's utime + stime, plus the cutime + cstime of the
 * children it has already reaped (a helper that came and went still counts,
 * under its parent's name, and nothing is counted twice).
 */
export function treeCpu(root) {
  const byName = {};
  let total = 0;
  for (const pid of tree(root)) {
    try {
      const fields = statFields(`/proc/${pid}/stat`);
      const seconds =
        (Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14])) / ticksPerSecond;
      const name = processName(pid);
      byName[name] = (byName[name] ?? 0) + seconds;
      total += seconds;
    } catch {
      // gone while we looked: its time is now its parent's
    }
  }
  return { total, byName };
}

/** CPU seconds of every live thread in the tree, keyed "process/thread" by their names, summed over like names. */
export function threadCpu(root) {
  const byThread = {};
  for (const pid of tree(root)) {
    const process = processName(pid);
    let tasks;
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tasks) {
      try {
        const fields = statFields(`/proc/${pid}/task/${tid}/stat`);
        const thread = readFileSync(`/proc/${pid}/task/${tid}/comm`, "utf8").trim();
        const key = `${process}/${thread}`;
        byThread[key] = (byThread[key] ?? 0) + (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
      } catch {
        // gone while we looked
      }
    }
  }
  return byThread;
}
