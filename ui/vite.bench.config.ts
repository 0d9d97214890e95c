import { defineConfig } from "vite";

// The benchmarks' page code: the document view's parts they time and their
// own helpers in one script that bench/pageCode.mjs builds and runs inside
// the real app's page. It never ships with the app.
export default defineConfig({
  base: "./",
  build: {
    outDir: "dist-bench",
    emptyOutDir: true,
    target: "safari16",
    minify: true,
    lib: {
      entry: "bench/page.ts",
      formats: ["iife"],
      name: "lumvarBench",
      fileName: () => "bench-page.js",
    },
  },
});
