import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// The host is reached only through ui/bridge/: its typed calls and events.
const BRIDGE_TRANSPORT = {
  regex: "(^|/)bridge/bridge$",
  message: "Reach the host through bridge/commands (host, shellOps) or bridge/events (subscribeHostEvent).",
};
// The rest of the window enters the document room through its door,
// document/index.ts, or loads the view, document/MarkdownView, lazily; the
// folders inside the room are its own. Benchmarks and tests may reach in.
const DOCUMENT_INSIDE = {
  regex: "(^|/)document/[^/]+/",
  message: "Import from the document room's door (document/index.ts); its folders are its own.",
};
const REACHES_INTO_DOCUMENT = ["document/**", "bench/**", "**/*.test.ts", "**/*.test.tsx"];
const WINDOW_LUMVAR = {
  selector: "MemberExpression[object.name=/^(window|globalThis|self)$/][property.name='lumvar']",
  message: "window.lumvar belongs to ui/bridge/.",
};

export default tseslint.config(
  { ignores: ["dist/**", "dist-bench/**", "node_modules/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: { parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname } },
  },
  {
    // The lint configurations themselves are plain JavaScript outside the TypeScript project.
    files: ["**/*.js"],
    ignores: ["bridge/pageBridge.js"],
    ...tseslint.configs.disableTypeChecked,
  },
  {
    // The script the host injects into the page: plain JavaScript typed by
    // its JSDoc, checked with the project, run with the page's globals.
    files: ["bridge/pageBridge.js"],
    languageOptions: {
      sourceType: "script",
      globals: Object.fromEntries(
        ["window", "fetch", "setTimeout", "TextDecoder", "console"].map((name) => [name, "readonly"]),
      ),
    },
    // It rejects with the host's own values, and with sentences of its own.
    rules: { "@typescript-eslint/only-throw-error": "off" },
  },
  {
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/consistent-type-imports": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["**/*.{ts,tsx}"],
    ignores: ["bridge/**", "testing/**"],
    rules: {
      "no-restricted-imports": ["error", { patterns: [BRIDGE_TRANSPORT, DOCUMENT_INSIDE] }],
      "no-restricted-syntax": ["error", WINDOW_LUMVAR],
    },
  },
  {
    files: REACHES_INTO_DOCUMENT,
    ignores: ["bridge/**", "testing/**"],
    rules: { "no-restricted-imports": ["error", { patterns: [BRIDGE_TRANSPORT] }] },
  },
  {
    // The fake host replaces the transport; it never calls the host itself.
    files: ["testing/**"],
    rules: {
      "no-restricted-imports": [
        "error",
        { patterns: [{ ...BRIDGE_TRANSPORT, importNames: ["invoke", "listen"] }, DOCUMENT_INSIDE] },
      ],
      "no-restricted-syntax": ["error", WINDOW_LUMVAR],
    },
  },
  {
    // The host rejects with its own values, a sentence or an ErrorInfo, never
    // an Error; the bridge passes them on in that shape and rejects likewise
    // when no host is present, so its callers see one kind of rejection.
    files: ["bridge/**"],
    rules: { "@typescript-eslint/prefer-promise-reject-errors": "off" },
  },
);
