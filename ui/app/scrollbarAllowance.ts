// Sidebar rows end in buttons that must line up whether the system shows
// classic scrollbars (which take width) or overlay ones (which take none).
// The page learns the scrollbar width from a hidden probe and exposes it as
// style variables.

const GUTTER_PX = 18;

export function scrollbarVariables(reserved: number): Record<string, string> {
  const inset = Math.max(0, GUTTER_PX - reserved);
  return {
    "--lumvar-scrollbar-reserved": `${reserved}px`,
    "--lumvar-scrollbar-inset": `${inset}px`,
    "--lumvar-sidebar-gutter-right": `${reserved + inset}px`,
  };
}

/** Measures now and whenever the probe changes size; returns the cleanup. */
export function installScrollbarAllowance(root: HTMLElement = document.documentElement): () => void {
  try {
    const probe = document.createElement("div");
    probe.setAttribute("aria-hidden", "true");
    probe.style.cssText =
      "position:absolute;top:-200px;left:-200px;width:100px;height:100px;overflow:scroll;visibility:hidden;pointer-events:none";
    document.body.appendChild(probe);
    let last = -1;
    const measure = () => {
      const reserved = Math.max(0, probe.offsetWidth - probe.clientWidth);
      if (reserved === last) return;
      last = reserved;
      for (const [name, value] of Object.entries(scrollbarVariables(reserved)))
        root.style.setProperty(name, value);
    };
    measure();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
    observer?.observe(probe);
    return () => {
      observer?.disconnect();
      probe.remove();
    };
  } catch {
    // Without the measurement the stylesheet's defaults still give a usable layout.
    return () => undefined;
  }
}
