// The page's globals for its records program run by Node.js: dicom-parser
// and pako's inflater as the page loads them, from the page's directory
// (VELMOR_PAGE_DIR).
//   node -r dicom_preload.cjs records-program.js ...
"use strict";
const path = require("path");
const dir = process.env.VELMOR_PAGE_DIR;
globalThis.dicomParser = require(path.join(dir, "dicomParser.min.js"));
globalThis.pako = require(path.join(dir, "pako_inflate.min.js"));
