// Writes the DICOM waveform files the strips test reads, through DCMTK's
// dump2dcm from dumps written here (dcmdump's form), the samples from the
// first 20 s of MIT-BIH record 100: good files in each transfer syntax and
// character set a cart writes, and damaged ones both readers must refuse.
//   node make_dicom.cjs 100.DAT OUT-DIR     prints "NAME KIND" a line (KIND: strips or refused)
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");

const [dat, out] = process.argv.slice(2);
const bytes = fs.readFileSync(dat).subarray(0, 21600);
// Format 212: two 12-bit samples in three bytes.
const signals = [[], []];
for (let i = 0; i + 2 < bytes.length; i += 3) {
  const a = bytes[i] | ((bytes[i + 1] & 0x0f) << 8), b = bytes[i + 2] | ((bytes[i + 1] & 0xf0) << 4);
  signals[0].push(a > 2047 ? a - 4096 : a);
  signals[1].push(b > 2047 ? b - 4096 : b);
}
const sops = { general: "1.2.840.10008.5.1.4.1.1.9.1.2", twelve: "1.2.840.10008.5.1.4.1.1.9.1.1",
  ct: "1.2.840.10008.5.1.4.1.1.2" };
const latin1 = (utf8) => Buffer.from(utf8, "utf8").toString("latin1");
// Cyrillic in ISO 8859-5 (DICOM's ISO_IR 144), as the file's bytes.
const iso88595 = (text) => [...text].map((c) => {
  const u = c.codePointAt(0);
  return String.fromCharCode(u >= 0x401 && u <= 0x45f ? u - 0x360 : u);
}).join("");

// A group: { originality, rate, label, interpretation, bits, announced, cut, channels: [{ code, meaning, sensitivity, unit, baseline, samples }] }
function dump(name, sop, patient, groups, notes = []) {
  let d = `(0002,0001) OB 00\\01\n(0002,0002) UI [${sop}]\n(0002,0003) UI [1.2.826.0.1.3680043.2.1]\n` +
    `(0002,0010) UI =LittleEndianExplicit\n(0008,0016) UI [${sop}]\n(0008,0018) UI [1.2.826.0.1.3680043.2.1]\n` +
    `(0008,0060) CS [ECG]\n` + patient + annotations(notes);
  d += "(5400,0100) SQ (Sequence with undefined length)\n";
  groups.forEach((g, gi) => {
    const n = g.channels[0].samples.length;
    d += "(fffe,e000) na (Item with undefined length)\n";
    d += `(003a,0004) CS [${g.originality || "ORIGINAL"}]\n(003a,0005) US ${g.channels.length}\n`;
    d += `(003a,0010) UL ${g.announced || n}\n(003a,001a) DS [${g.rate}]\n`;
    if (g.label) d += `(003a,0020) SH [${g.label}]\n`;
    d += "(003a,0200) SQ (Sequence with undefined length)\n";
    for (const c of g.channels) {
      d += "(fffe,e000) na (Item with undefined length)\n";
      if (c.label) d += `(003a,0203) SH [${c.label}]\n`;
      if (c.code) {
        d += "(003a,0208) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n";
        d += `(0008,0100) SH [${c.code}]\n(0008,0102) SH [MDC]\n(0008,0104) LO [${c.meaning}]\n`;
        d += "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
      }
      d += `(003a,0210) DS [${c.sensitivity}]\n`;
      d += "(003a,0211) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n";
      d += `(0008,0100) SH [${c.unit}]\n(0008,0102) SH [UCUM]\n(0008,0104) LO [${c.unit}]\n`;
      d += "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
      d += `(003a,0212) DS [${c.correction || 1}]\n(003a,0213) DS [${c.baseline}]\n(003a,021a) US 16\n`;
      d += "(fffe,e00d) na (ItemDelimitationItem)\n";
    }
    d += "(fffe,e0dd) na (SequenceDelimitationItem)\n";
    d += `(5400,1004) US ${g.bits || 16}\n(5400,1006) CS [${g.interpretation || "SS"}]\n`;
    if (g.padding !== undefined) d += `(5400,100a) OW ${g.padding}\n`;
    const raw = Buffer.alloc(n * g.channels.length * 2);
    for (let i = 0; i < n; ++i) g.channels.forEach((c, k) => raw.writeInt16LE(c.samples[i], (i * g.channels.length + k) * 2));
    const file = path.join(out, `${name}.group${gi + 1}.raw`);
    fs.writeFileSync(file, raw.subarray(0, raw.length - (g.cut || 0)));
    d += `(5400,1010) OW =${file}\n(fffe,e00d) na (ItemDelimitationItem)\n`;
  });
  return d + "(fffe,e0dd) na (SequenceDelimitationItem)\n";
}

// The waveform annotation sequence: each note { code, meaning, channels:
// [group, channel], range, positions: [...] or offsets: [...] }.
function annotations(notes) {
  if (!notes.length) return "";
  const item = (body) => `(fffe,e000) na (Item with undefined length)\n${body}(fffe,e00d) na (ItemDelimitationItem)\n`;
  let d = "(0040,b020) SQ (Sequence with undefined length)\n";
  for (const n of notes) {
    let body = "(0040,a043) SQ (Sequence with undefined length)\n" +
      item(`(0008,0100) SH [${n.code}]\n(0008,0102) SH [MDC]\n(0008,0104) LO [${n.meaning}]\n`) +
      "(fffe,e0dd) na (SequenceDelimitationItem)\n";
    if (n.channels) body += `(0040,a0b0) US ${n.channels.join("\\")}\n`;
    if (n.range) body += `(0040,a130) CS [${n.range}]\n`;
    if (n.positions) body += `(0040,a132) UL ${n.positions.join("\\")}\n`;
    if (n.offsets) body += `(0040,a138) DS [${n.offsets.join("\\")}]\n`;
    d += item(body);
  }
  return d + "(fffe,e0dd) na (SequenceDelimitationItem)\n";
}
// Beats of record 100's first seconds as a cart might annotate them: points,
// several points, a segment and a time offset, one normal and one atrial
// premature class, one of no class; a P wave and a defibrillation spike
// that are no beats.
const beats = (group = 1) => [
  { code: "10:8208", meaning: "Normal beat", channels: [group, 1], range: "POINT", positions: [78] },
  { code: "10:8208", meaning: "Normal beat", channels: [group, 1], range: "MULTIPOINT", positions: [371, 664] },
  { code: "10:8272", meaning: "Atrial premature contraction", channels: [group, 2], range: "SEGMENT", positions: [930, 960] },
  { code: "10:8192", meaning: "Heart beat", range: "POINT", offsets: [3.5] },
  { code: "10:256", meaning: "P wave", channels: [group, 1], range: "POINT", positions: [50] },
  { code: "10:8192", meaning: "Defibrillation spike", range: "POINT", positions: [1200] },
];

const listed = [];
function make(name, kind, text, options = []) {
  const dumpFile = path.join(out, `${name}.dump`);
  fs.writeFileSync(dumpFile, text, "latin1");
  execFileSync("dump2dcm", ["-q", ...options, dumpFile, path.join(out, name)]);
  listed.push(`${name} ${kind}`);
}

// Record 100's two leads at 5 uV a step, zero at 1024 steps.
const leads = (change = {}) => ({ rate: 360, ...change, channels: [
  { code: "2:2", meaning: "Lead II", sensitivity: 5, unit: "uV", baseline: -5120, samples: signals[0] },
  { code: "2:15", meaning: "Lead V5", sensitivity: 5, unit: "uV", baseline: -5120, samples: signals[1] }] });
const patient = "(0008,0005) CS [ISO_IR 144]\n(0008,002a) DT [20240305235958.5]\n(0008,0050) SH [1234/24]\n" +
  `(0008,1050) PN [${iso88595("Соколов^Виктор")}]\n(0010,0010) PN [${iso88595("Петрова^Анна^Сергеевна")}]\n` +
  "(0010,0020) LO [P-100]\n(0010,0030) DA [19750610]\n(0010,0040) CS [F]\n";
const general = (change) => dump("x", sops.general, patient, [leads(change)]);
make("rec100.dcm", "strips", dump("x", sops.general, patient, [leads()], beats()));
make("deflated.dcm", "strips", general(), ["+td"]);
make("bigend.dcm", "strips", dump("x", sops.general, patient, [leads()], beats()), ["+tb"]);

// Twelve leads, implicit VR, UTF-8 names, no accession number (the patient's
// number names the report), median beats before the rhythm; padding held.
const names = ["I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"];
const rhythm = { originality: "ORIGINAL", rate: 500, padding: "8000", channels: names.map((n, k) => ({
  code: `2:${k + 1}`, meaning: `Lead ${n}`, sensitivity: 2.5 + k, unit: "uV", baseline: 0,
  samples: signals[k % 2].slice(0, 5000).map((v, i) => (k === 3 && i > 1000 && i < 1100 ? -32768 : (v - 1024) * (k % 3 + 1))) })) };
const median = { originality: "DERIVED", rate: 500, label: "MEDIAN BEAT", channels: names.map((n, k) => ({
  code: `2:${k + 1}`, meaning: `Lead ${n}`, sensitivity: 0.005, unit: "mV", baseline: 0,
  samples: signals[0].slice(0, 500).map((v) => v - 1024) })) };
const utf8Patient = "(0008,0005) CS [ISO_IR 192]\n(0008,0022) DA [19980305]\n(0008,0032) TM [095800]\n" +
  `(0010,0010) PN [${latin1("Ёлкин^Пётр^Ильич")}]\n(0010,0020) LO [2230/98]\n(0010,1010) AS [041Y]\n` +
  `(0010,0040) CS [M]\n(0008,1070) PN [${latin1("Щукина^Юлия")}]\n`;
// Its beats annotate the rhythm (group 2); one on the median beat is none of the record's.
make("twelve.dcm", "strips", dump("twelve", sops.twelve, utf8Patient, [median, rhythm],
  [...beats(2), { code: "10:8208", meaning: "Normal beat", channels: [1, 1], range: "POINT", positions: [250] }]), ["+ti"]);
// A damaged beat annotation: the record's strips, and one line for its labels.
make("badbeat.dcm", "strips", dump("x", sops.general, patient, [leads()],
  [...beats(), { code: "10:8336", meaning: "Ventricular premature", range: "POINT", positions: [7201] }]));

// Refused alike: each line is the desktop's.
make("sb.dcm", "refused", general({ interpretation: "SB" }));
make("bits8.dcm", "refused", general({ bits: 8 }));
make("count.dcm", "refused", general({ announced: 7201 }));
make("short.dcm", "refused", general({ cut: 2 }));
make("ct.dcm", "refused", dump("ct", sops.ct, patient, [leads()]));
const huge = leads();
huge.channels[1].sensitivity = 1e300;
make("huge.dcm", "refused", dump("huge", sops.general, patient, [huge]));
// A private element of 20 MB of zeros, deflated a thousandfold.
const zeros = path.join(out, "zeros.raw");
fs.writeFileSync(zeros, Buffer.alloc(20 << 20));
make("bomb.dcm", "refused", dump("bomb", sops.general, patient + `(0009,0010) LO [VELMOR]\n(0009,1010) OB =${zeros}\n`,
  [leads()]), ["+td"]);
fs.rmSync(zeros);
const good = fs.readFileSync(path.join(out, "rec100.dcm"));
fs.writeFileSync(path.join(out, "cut.dcm"), good.subarray(0, good.length - 1000));
listed.push("cut.dcm refused");
console.log(listed.join("\n"));
