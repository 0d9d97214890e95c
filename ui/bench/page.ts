// The benchmarks' page code in one script: bench/pageCode.mjs builds it and
// runs it inside the real app's page, where it is window.__lumvarBench.
export * as render from "./benchRender";
export * as scroll from "./benchScroll";
export * as find from "./benchFind";
export * as changes from "./benchChanges";
export * as reload from "./benchReload";
