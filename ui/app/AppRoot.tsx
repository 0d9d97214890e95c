import { useEffect, useState } from "react";
import { shell } from "../bridge/bridge";

// The top-level component. Its full layout (sidebar, panes, notices) grows
// here; for now it proves the page, the bridge and lazy chunks work.
export function AppRoot() {
  const [version, setVersion] = useState<string>("");
  const [lazyReady, setLazyReady] = useState(false);

  useEffect(() => {
    shell.appVersion().then(setVersion, () => setVersion(""));
    // Diagram support and other heavy parts load as separate chunks on demand;
    // importing one at start-up keeps that path exercised in every build.
    import("./lazyProbe").then(
      (m) => setLazyReady(m.lazyProbe()),
      () => setLazyReady(false),
    );
  }, []);

  return (
    <div className="app-root" data-lazy-ready={lazyReady ? "true" : "false"}>
      <div className="app-placeholder">
        <h1 className="app-placeholder-title">Lumvar</h1>
        <p className="app-placeholder-version">{version ? `Version ${version}` : ""}</p>
      </div>
    </div>
  );
}
