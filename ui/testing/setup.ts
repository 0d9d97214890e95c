import { afterAll, afterEach } from "vitest";
import { setBridge } from "../bridge/bridge";
import { documentViewLoad } from "../workspace/documentView";

// Every test starts without a host; one that needs one installs the fake.
afterEach(() => setBridge(null));

// Showing a file starts loading the document view's chunk alongside the read;
// a file whose tests end before that import does would tear its environment
// down under it.
afterAll(async () => {
  await documentViewLoad();
});
