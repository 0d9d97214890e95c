import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./app/AppRoot";
import "./styles/app.css";

// The render benchmark (bench/render-bench.mjs) loads its helpers on demand; nothing is fetched until it asks.
Object.assign(window, { __lumvarLoadBench: () => import("./document/benchRender") });

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
