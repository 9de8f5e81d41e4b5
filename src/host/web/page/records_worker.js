// The records program in a worker, to weigh the records just added: a
// record's scale wants it read whole, and a day-long record takes seconds
// for that, which here cost the page nothing while the page shows how far
// the reading has come (record_weighing.js is the page's side).
//   in:  { files: [{ name, blob }], weigh: [name], slowMs }
//   out: { name, share } as a record is read, { name, answer } once it is
//        (RecordsWeigh's answer), { done: true } at the end, { failed: text }
//        when the program could not be started.
// slowMs, for tests, makes each reading last that long at least, spread
// over its progress, as a slow reader would.
"use strict";
importScripts("dicomParser.min.js", "pako_inflate.min.js", "records.js");

const samplesDir = "/C/SAMPLES";

self.onmessage = async (event) => {
  const { files, weigh, slowMs } = event.data;
  let records;
  try {
    // What the program says of a record is said by the page's own copy when
    // the record is opened there; here it would only be said twice.
    records = await VelmorRecords({ print: () => {}, printErr: () => {} });
    for (const dir of ["/C", samplesDir]) if (!records.FS.analyzePath(dir).exists) records.FS.mkdir(dir);
    for (const { name, blob } of files)
      records.FS.writeFile(`${samplesDir}/${name}`, new Uint8Array(await blob.arrayBuffer()), { canOwn: true });
  } catch (err) {
    postMessage({ failed: String(err && err.message ? err.message : err) });
    return;
  }
  // A reading that fails (the program aborting) ends the weighing as a
  // program that could not start does: the page then weighs what is left
  // when it opens it, instead of waiting for answers that never come.
  try {
    for (const name of weigh) {
      const start = performance.now();
      let told = -1;
      records.onWeighed = (share) => {
        if (slowMs) while (performance.now() - start < share * slowMs) {}
        const percent = Math.floor(share * 100);
        if (percent === told) return;
        told = percent;
        postMessage({ name, share });
      };
      postMessage({ name, share: 0 });
      const answer = records.answerText("RecordsWeigh", `${samplesDir}/${name}`);
      if (slowMs) while (performance.now() - start < slowMs) {}
      postMessage({ name, answer });
    }
  } catch (err) {
    postMessage({ failed: String(err && err.message ? err.message : err) });
    return;
  }
  postMessage({ done: true });
};
