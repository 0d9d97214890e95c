import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./app/AppRoot";
import "./styles/app.css";

// The benchmarks (bench/render-bench.mjs, bench/scroll-bench.mjs, bench/find-bench.mjs, bench/changes-bench.mjs) load their helpers on demand; nothing is fetched until they ask.
Object.assign(window, {
  __lumvarLoadBench: () => import("./document/benchRender"),
  __lumvarLoadScrollBench: () => import("./document/benchScroll"),
  __lumvarLoadFindBench: () => import("./document/benchFind"),
  __lumvarLoadChangesBench: () => import("./document/benchChanges"),
});

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
