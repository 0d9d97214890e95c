import react from "@vitejs/plugin-react";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

// KaTeX's style sheet offers each font as woff2, woff and ttf; the web view
// takes woff2, so only those are packed into the executable.
function katexWoff2Only(): Plugin {
  return {
    name: "lumvar-katex-woff2-only",
    enforce: "pre",
    transform(code, id) {
      if (!/[\\/]katex[\\/].*\.css$/.test(id)) return null;
      return code.replace(/,url\([^)]*\.(?:woff|ttf)\) format\("(?:woff|truetype)"\)/g, "");
    },
  };
}

export default defineConfig({
  plugins: [react(), katexWoff2Only()],
  // Served from lumvar://app/, so every reference must stay relative to the page.
  base: "./",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "safari16",
    // The diagram library is large by nature and loaded only on first need.
    chunkSizeWarningLimit: 4096,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: "jsdom",
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**"],
    setupFiles: ["testing/setup.ts"],
  },
});
