import { defineConfig } from "vite";

// The render benchmark's page code: the document view's render cycle and the
// benchmark's own helpers in one script that bench/render-bench.mjs builds
// and runs inside the real app's page. It never ships with the app.
export default defineConfig({
  base: "./",
  build: {
    outDir: "dist-bench",
    emptyOutDir: true,
    target: "safari16",
    minify: true,
    lib: {
      entry: "bench/benchRender.ts",
      formats: ["iife"],
      name: "lumvarBench",
      fileName: () => "render-bench.js",
    },
  },
});
