import { afterEach } from "vitest";
import { setBridge } from "../bridge/bridge";

// Every test starts without a host; one that needs one installs the fake.
afterEach(() => setBridge(null));
