import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./app/AppRoot";
import { startStartupReads } from "./session/startupReads";
import "./styles/app.css";

// Before the first render: the host reads the stored settings and session
// while React renders and the first frame is painted.
startStartupReads();

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
