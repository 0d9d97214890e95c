// The math library and its style sheet travel together as one lazily loaded
// chunk; the style sheet brings KaTeX's fonts, served from the embedded UI.
import katex from "katex";
import "katex/dist/katex.min.css";

export default katex;
