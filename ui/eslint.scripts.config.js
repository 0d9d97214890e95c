import js from "@eslint/js";

// The end-to-end tests, the benchmarks and the repository's check scripts:
// plain JavaScript modules run by Node. Run from the repository's root
// (npm run lint:scripts does).

const NODE_GLOBALS = Object.fromEntries(
  [
    "Buffer",
    "URL",
    "clearInterval",
    "clearTimeout",
    "console",
    "fetch",
    "performance",
    "process",
    "setInterval",
    "setTimeout",
  ].map((name) => [name, "readonly"]),
);

export default [
  { ignores: ["e2e/node_modules/**", "e2e/out/**"] },
  {
    files: ["e2e/**/*.js", "bench/*.mjs", "scripts/*.mjs"],
    ...js.configs.recommended,
    languageOptions: { ecmaVersion: "latest", sourceType: "module", globals: NODE_GLOBALS },
  },
];
