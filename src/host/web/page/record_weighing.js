// The page's side of records_worker.js: the records among files just added
// are weighed in a worker, off the page's thread, so that a long record
// never holds the page still; once the reading has taken a second, the
// status line tells how far it has come. Each record's figures are then
// handed to the records program in the page, whose first listing of the
// record finds them kept instead of reading the record whole itself.
"use strict";
(function () {
  const samplesDir = "/C/SAMPLES";
  const quietMs = 1000;  // a reading shorter than this is not told

  // records: the records program in the page. files: [{ name, blob }], what
  // the worker needs of C:\SAMPLES; weigh: the record files' names. show(text)
  // puts a line on the status line. slowMs: see records_worker.js. Resolves
  // to what is to be said of the records (why a record cannot be read);
  // never fails: without a worker the page's records program weighs a
  // record itself, when it is first opened, as it did before.
  window.velmorWeighRecords = function (records, files, weigh, show, slowMs) {
    return new Promise((resolve) => {
      let worker;
      try {
        worker = new Worker("records_worker.js");
      } catch (err) {
        resolve([]);
        return;
      }
      const said = [];
      let reading = null;  // { name, share } now
      let telling = false;
      const tell = () => {
        if (telling && reading) show(`Reading ${reading.name}: ${Math.floor(reading.share * 100)} %`);
      };
      const timer = setTimeout(() => {
        telling = true;
        tell();
      }, quietMs);
      const kept = [];  // the records whose scale is kept here
      const end = async () => {
        clearTimeout(timer);
        worker.terminate();
        // Each record is opened here too before the workstation sees it:
        // a reader whose opening is long (a large DICOM or aECG file is
        // parsed whole) then holds the page still here, the line saying so,
        // not later at a key in the chooser with no word.
        // Whatever happens there, the page is answered.
        try {
          for (const name of kept) {
            if (telling) {
              show(`Opening ${name}`);
              await new Promise((painted) => requestAnimationFrame(() => setTimeout(painted, 0)));
            }
            records.answerText("RecordsList", `${samplesDir}/${name}`);
          }
        } finally {
          resolve(said);
        }
      };
      worker.onerror = (e) => {
        e.preventDefault();
        end();
      };
      worker.onmessage = ({ data }) => {
        if (data.failed !== undefined || data.done) {
          end();
        } else if (data.answer !== undefined) {
          const scale = /^scale (\d+) (\S+) (\d+)$/.exec(data.answer);
          if (scale &&
            records.ccall("RecordsKeepScale", "number", ["string", "number", "number", "number"],
              [`${samplesDir}/${data.name}`, Number(scale[1]), Number(scale[2]), Number(scale[3])]))
            kept.push(data.name);
          else if (data.answer.startsWith("error ")) said.push(data.answer.slice(6));  // it names the file
        } else {
          reading = { name: data.name, share: data.share };
          tell();
        }
      };
      worker.postMessage({ files, weigh, slowMs: slowMs || 0 });
    });
  };
})();
