// Holds the page's strips against the desktop's (two directories of .CAR
// files by the same names): the same files, every header the same, and every
// sample the same but where the two builds' C maths libraries (glibc's and
// Emscripten's musl sine, cosine and exponential, which the resampler sets
// its filter up with) differ in a last bit, which moves a sample lying on a
// half-row boundary by one row. Says how many strips are equal byte for byte.
//   node compare_strips.cjs DESKTOP-DIR PAGE-DIR
// Exit status: 0 held, 1 not.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const [desktopDir, pageDir] = process.argv.slice(2);
const headerBytes = 7 * 31;
const samples = (bytes) => {
  const out = [];
  for (let at = headerBytes; at + 4 <= bytes.length; at += 4) out.push(Number(bytes.subarray(at + 1, at + 1 + bytes[at]).toString("latin1")));
  return out;
};
const names = fs.readdirSync(desktopDir).sort();
const pageNames = fs.readdirSync(pageDir).sort();
let ok = names.length > 0 && names.join("\n") === pageNames.join("\n");
if (!ok) console.log(`compare_strips: the page made ${pageNames.length} strips, the desktop ${names.length}, or other names`);
let equal = 0, samplesMoved = 0;
// The record's beat labels (beats.txt), where it carries them, are the same
// text.
for (const name of names.filter((n) => n.endsWith(".txt") && pageNames.includes(n))) {
  if (fs.readFileSync(path.join(desktopDir, name)).equals(fs.readFileSync(path.join(pageDir, name)))) continue;
  console.log(`compare_strips: ${name} differs`);
  ok = false;
}
for (const name of names.filter((n) => !n.endsWith(".txt") && pageNames.includes(n))) {
  const a = fs.readFileSync(path.join(desktopDir, name)), b = fs.readFileSync(path.join(pageDir, name));
  if (a.equals(b)) {
    ++equal;
    continue;
  }
  const sa = samples(a), sb = samples(b);
  const moved = sa.filter((v, i) => v !== sb[i]);
  samplesMoved += moved.length;
  const far = sa.some((v, i) => Math.abs(v - sb[i]) > 1);
  if (a.length !== b.length || !a.subarray(0, headerBytes).equals(b.subarray(0, headerBytes)) || far || moved.length > 2) {
    console.log(`compare_strips: ${name} differs beyond one row in a sample or two`);
    ok = false;
  }
}
const strips = names.filter((n) => !n.endsWith(".txt")).length;
const differ = strips - equal;
console.log(`compare_strips: ${equal} of ${strips} strips equal byte for byte; ${differ} differ in ` +
  `${samplesMoved} samples of ${differ * 296}, each by one row`);
// More than one strip in a hundred apart is no rounding on a boundary.
if (differ * 100 > strips) ok = false;
process.exit(ok ? 0 : 1);
