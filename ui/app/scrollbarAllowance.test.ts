import { describe, expect, it } from "vitest";
import { scrollbarVariables } from "./scrollbarAllowance";

describe("scrollbar allowance", () => {
  it.each([
    [0, "0px", "18px", "18px"],
    [15, "15px", "3px", "18px"],
    [18, "18px", "0px", "18px"],
    [24, "24px", "0px", "24px"],
  ])("a %d px scrollbar", (reserved, expectReserved, inset, gutter) => {
    expect(scrollbarVariables(reserved)).toEqual({
      "--lumvar-scrollbar-reserved": expectReserved,
      "--lumvar-scrollbar-inset": inset,
      "--lumvar-sidebar-gutter-right": gutter,
    });
  });
});
