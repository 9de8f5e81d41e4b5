// DICOM waveform ECGs through DCMTK: the data set is parsed and its strings
// made UTF-8 by the library; what is taken from it here is the waveform
// module (each multiplex group's channels, their calibration and samples)
// and the patient and acquisition fields the patient form asks for. The
// velmor-dicom module (formats/record_module.h).
#include <dcmtk/config/osconfig.h>  // must come first
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/fail.h"
#include "formats/record_bytes.h"
#include "formats/record_module_export.h"
#include "modules/program_module.h"

namespace {
// A channel's samples in millivolts are raw * scale + offset.
struct Channel {
  std::size_t group = 0;
  std::size_t index = 0;  // within its group's frame
  double scale = 0, offset = 0;
};

struct Group {
  std::size_t channels = 0;
  long long samples = 0;
  std::vector<std::int16_t> data;  // frame after frame
  std::optional<std::int16_t> padding;  // a sample that holds no reading
};

std::string Text(DcmItem& item, const DcmTagKey& tag) {
  OFString s;
  if (item.findAndGetOFStringArray(tag, s).bad()) return {};
  std::string t(s.c_str(), s.length());
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  return t.substr(i);
}

bool Number(DcmItem& item, const DcmTagKey& tag, double& out) {
  Float64 v = 0;
  if (item.findAndGetFloat64(tag, v).bad()) return false;
  out = v;
  return true;
}

// "Family^Given^Middle^Prefix^Suffix", perhaps followed by ideographic and
// phonetic forms after "=": the name as it is written, family name first.
std::string PersonName(const std::string& pn) {
  std::string alphabetic = pn.substr(0, pn.find('='));
  std::string out;
  std::size_t from = 0;
  for (int part = 0; part < 3 && from <= alphabetic.size(); ++part) {
    std::size_t to = alphabetic.find('^', from);
    std::string piece = alphabetic.substr(from, to == std::string::npos ? std::string::npos : to - from);
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    if (!piece.empty()) out += (out.empty() ? "" : " ") + piece;
    if (to == std::string::npos) break;
    from = to + 1;
  }
  return out;
}

bool Digits(const std::string& s, std::size_t at, std::size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// A DA value, "YYYYMMDD" (or the old "YYYY.MM.DD").
bool Date(std::string s, CivilTime& t) {
  std::erase(s, '.');
  return s.size() == 8 && Digits(s, 0, 4, t.year) && Digits(s, 4, 2, t.month) && Digits(s, 6, 2, t.day) &&
         t.year >= 1 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31;
}

// A TM value, "HH[MM[SS[.FFFFFF]]]" (or the old "HH:MM:SS.FFFFFF").
bool Time(std::string s, CivilTime& t) {
  std::string fraction;
  if (auto dot = s.find('.'); dot != std::string::npos) {
    fraction = s.substr(dot);
    s = s.substr(0, dot);
  }
  std::erase(s, ':');
  t.hour = t.minute = 0;
  int sec = 0;
  if (s.size() < 2 || s.size() > 6 || s.size() % 2 || !Digits(s, 0, 2, t.hour)) return false;
  if (s.size() >= 4 && !Digits(s, 2, 2, t.minute)) return false;
  if (s.size() == 6 && !Digits(s, 4, 2, sec)) return false;
  double f = 0;
  if (fraction.size() > 1) {
    int digits = 0;
    if (fraction.size() > 7 || !Digits(fraction, 1, fraction.size() - 1, digits)) return false;
    f = digits / std::pow(10.0, static_cast<double>(fraction.size() - 1));
  }
  t.second = sec + f;
  return t.hour <= 23 && t.minute <= 59 && sec <= 60;
}

// When the waveform was acquired: the acquisition's date and time, else the
// content's, else the study's.
void StartOf(DcmItem& ds, RecordFacts& f) {
  CivilTime t;
  std::string dt = Text(ds, DCM_AcquisitionDateTime);
  dt = dt.substr(0, dt.find_first_of("+-&"));  // no time zone
  if (dt.size() >= 8 && Date(dt.substr(0, 8), t) && (dt.size() == 8 || Time(dt.substr(8), t))) {
    f.start = t;
    f.startHasDate = true;
    return;
  }
  const DcmTagKey pairs[][2] = {{DCM_AcquisitionDate, DCM_AcquisitionTime},
                                {DCM_ContentDate, DCM_ContentTime},
                                {DCM_StudyDate, DCM_StudyTime}};
  for (const auto& p : pairs) {
    t = CivilTime{};
    bool date = Date(Text(ds, p[0]), t), time = Time(Text(ds, p[1]), t);
    if (!time) continue;
    f.start = t;
    f.startHasDate = date;
    return;
  }
}

// An AS value, "nnnY" (or M, W, D): whole years; else the years from the
// birth date to the acquisition.
std::string Age(DcmItem& ds, const RecordFacts& f) {
  std::string as = Text(ds, DCM_PatientAge);
  int n = 0;
  if (as.size() == 4 && Digits(as, 0, 3, n)) {
    switch (as[3]) {
      case 'Y': return std::to_string(n);
      case 'M': return std::to_string(n / 12);
      case 'W': return std::to_string(n / 52);
      case 'D': return std::to_string(n / 365);
    }
  }
  CivilTime birth;
  if (!Date(Text(ds, DCM_PatientBirthDate), birth) || !f.start || !f.startHasDate) return {};
  return AgeInYears(birth, *f.start);
}

std::string Label(DcmItem& def, std::size_t k) {
  DcmItem* source = nullptr;
  if (def.findAndGetSequenceItem(DCM_ChannelSourceSequence, source, 0).good() && source) {
    if (std::string m = Text(*source, DCM_CodeMeaning); !m.empty()) return m;
  }
  if (std::string l = Text(def, DCM_ChannelLabel); !l.empty()) return l;
  if (source)
    if (std::string v = Text(*source, DCM_CodeValue); !v.empty()) return v;
  return "channel " + std::to_string(k + 1);
}

// The waveform data as 16-bit samples in the host's order, whether DCMTK
// holds it as words (OW) or as bytes (OB, little-endian pairs).
bool Samples(DcmItem& item, std::size_t count, std::vector<std::int16_t>& out, std::string& error) {
  DcmElement* el = nullptr;
  if (item.findAndGetElement(DCM_WaveformData, el).bad() || !el) return Fail(error, "no waveform data");
  const unsigned long bytes = el->getLength();
  if (bytes != count * 2)
    return Fail(error, "holds " + std::to_string(bytes) + " bytes of waveform data where its channels and samples need " +
                       std::to_string(count * 2));
  out.resize(count);
  Uint16* words = nullptr;
  Uint8* octets = nullptr;
  if (el->getUint16Array(words).good() && words) {
    std::memcpy(out.data(), words, count * 2);
  } else if (el->getUint8Array(octets).good() && octets) {
    for (std::size_t i = 0; i < count; ++i)
      out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(octets[2 * i] | octets[2 * i + 1] << 8));
  } else {
    return Fail(error, "its waveform data cannot be read");
  }
  return true;
}

bool ReadGroup(DcmItem& item, std::size_t g, Group& group, std::vector<EcgSignal>& signals,
               std::vector<Channel>& channels, std::string& error) {
  const std::string where = "waveform group " + std::to_string(g + 1) + ": ";
  Uint16 nch = 0, bits = 0;
  Uint32 ns = 0;
  double rate = 0;
  std::string interpretation = Text(item, DCM_WaveformSampleInterpretation);
  if (item.findAndGetUint16(DCM_WaveformBitsAllocated, bits).bad())
    return Fail(error, where + "no bits allocated");
  if (bits != 16)
    return Fail(error, where + std::to_string(bits) + " bits allocated a sample are not supported (16 are)");
  if (interpretation != "SS")
    return Fail(error, where + "sample interpretation \"" + interpretation +
                       "\" is not supported (SS, signed 16-bit, is)");
  if (item.findAndGetUint16(DCM_NumberOfWaveformChannels, nch).bad() || nch == 0)
    return Fail(error, where + "no number of channels");
  if (item.findAndGetUint32(DCM_NumberOfWaveformSamples, ns).bad() || ns == 0)
    return Fail(error, where + "no number of samples");
  if (!Number(item, DCM_SamplingFrequency, rate) || !std::isfinite(rate) || rate <= 0 || rate > 1e6)
    return Fail(error, where + "no valid sampling frequency");
  DcmSequenceOfItems* defs = nullptr;
  if (item.findAndGetSequence(DCM_ChannelDefinitionSequence, defs).bad() || !defs || defs->card() != nch)
    return Fail(error, where + "the channel definition sequence describes " + std::to_string(defs ? defs->card() : 0) +
                       " channels, the group holds " + std::to_string(nch));
  group.channels = nch;
  group.samples = ns;
  if (!Samples(item, static_cast<std::size_t>(nch) * ns, group.data, error)) return Fail(error, where + error);
  Uint16 pad = 0;
  if (item.findAndGetUint16(DCM_WaveformPaddingValue, pad).good()) group.padding = static_cast<std::int16_t>(pad);

  for (std::size_t k = 0; k < nch; ++k) {
    DcmItem* def = defs->getItem(static_cast<unsigned long>(k));
    EcgSignal s;
    s.label = Label(*def, k);
    s.rate = rate;
    s.length = ns;
    Channel c{g, k};
    double sensitivity = 0, correction = 1, baseline = 0;
    if (Number(*def, DCM_ChannelSensitivity, sensitivity)) {
      DcmItem* unit = nullptr;
      if (def->findAndGetSequenceItem(DCM_ChannelSensitivityUnitsSequence, unit, 0).good() && unit)
        s.unit = Text(*unit, DCM_CodeValue);
      if (s.unit.empty()) s.unit = "no unit";
      Number(*def, DCM_ChannelSensitivityCorrectionFactor, correction);
      Number(*def, DCM_ChannelBaseline, baseline);
      // The sensitivity is the nominal value of one step of the samples; the
      // correction factor calibrates it, and the baseline is the value of
      // the raw sample 0 in the same units.
      const double perUnit = MillivoltsPer(s.unit);
      c.scale = sensitivity * correction * perUnit;
      c.offset = baseline * correction * perUnit;
      const double largest = 32768 * std::fabs(c.scale) + std::fabs(c.offset);
      if (perUnit != 0 && (!std::isfinite(largest) || largest > 1e6 || c.scale == 0))
        return Fail(error, where + "channel " + std::to_string(k + 1) + " (" + s.label +
                           "): its sensitivity, correction factor or baseline gives values no ECG has");
    } else {
      s.unit = "uncalibrated";  // raw steps of no stated size: not a voltage
    }
    signals.push_back(s);
    channels.push_back(c);
  }
  return true;
}

bool IsEcgClass(const std::string& sop) {
  return sop == UID_TwelveLeadECGWaveformStorage || sop == UID_GeneralECGWaveformStorage ||
         sop == UID_AmbulatoryECGWaveformStorage;
}

bool FromFileFormat(DcmFileFormat& file, const std::string& name, EcgRecord& record, std::string& error) {
  DcmDataset& ds = *file.getDataset();
  std::string sop = Text(ds, DCM_SOPClassUID);
  if (DcmItem* meta = file.getMetaInfo(); sop.empty() && meta) sop = Text(*meta, DCM_MediaStorageSOPClassUID);
  if (!IsEcgClass(sop))
    return Fail(error, sop.empty() ? "a DICOM file without a SOP class, not an ECG"
                                   : "a DICOM file of SOP class " + sop + ", not an ECG waveform");
  // Names may come in any of DICOM's character sets; the record's texts are
  // UTF-8. A set the library cannot convert leaves the bytes as they are.
  ds.convertToUTF8();

  DcmSequenceOfItems* waveforms = nullptr;
  if (ds.findAndGetSequence(DCM_WaveformSequence, waveforms).bad() || !waveforms || waveforms->card() == 0)
    return Fail(error, "no waveform sequence");
  // The original recording's groups come first, so the lead chosen by
  // default is a rhythm strip and not a median beat made from it.
  std::vector<std::size_t> order;
  for (int pass = 0; pass < 2; ++pass)
    for (unsigned long g = 0; g < waveforms->card(); ++g)
      if ((Text(*waveforms->getItem(g), DCM_WaveformOriginality) == "ORIGINAL") == (pass == 0)) order.push_back(g);

  auto groups = std::make_shared<std::vector<Group>>(waveforms->card());
  std::vector<Channel> channels;
  record = EcgRecord{};
  record.name = name;
  for (std::size_t g : order) {
    DcmItem& item = *waveforms->getItem(static_cast<unsigned long>(g));
    std::size_t first = record.signals.size();
    if (!ReadGroup(item, g, (*groups)[g], record.signals, channels, error)) return false;
    if (g != order.front()) {
      std::string label = Text(item, DCM_MultiplexGroupLabel);
      for (std::size_t i = first; i < record.signals.size(); ++i)
        record.signals[i].label += " (" + (label.empty() ? "group " + std::to_string(g + 1) : label) + ")";
    }
  }

  RecordFacts& f = record.facts;
  StartOf(ds, f);
  f.name = PersonName(Text(ds, DCM_PatientName));
  std::string sex = Text(ds, DCM_PatientSex);
  f.sex = sex == "M" || sex == "F" ? sex : "";
  f.age = Age(ds, f);
  f.doctor = PersonName(Text(ds, DCM_PerformingPhysicianName));
  if (f.doctor.empty()) f.doctor = PersonName(Text(ds, DCM_OperatorsName));
  // The record number is the clinic's number for the patient, its case
  // history or outpatient card: the Patient ID. The examination's own
  // (Accession) number only where the patient has none.
  f.recordNumber = Text(ds, DCM_PatientID);
  if (f.recordNumber.empty()) f.recordNumber = Text(ds, DCM_AccessionNumber);
  if (f.recordNumber.empty()) f.recordNumber = name;

  record.read = [groups, channels, lengths = record.signals](int signal, long long first, std::span<double> out,
                                                              std::string& err) {
    const auto i = static_cast<std::size_t>(signal);
    if (first < 0 || first + static_cast<long long>(out.size()) > lengths[i].length)
      return err = "samples past the end of the record", false;
    const Channel& c = channels[i];
    const Group& g = (*groups)[c.group];
    // A padding sample keeps the level before it (looked for not far back).
    std::int16_t last = 0;
    for (long long k = first; k >= 0 && k > first - 65536; --k) {
      last = g.data[static_cast<std::size_t>(k) * g.channels + c.index];
      if (last != g.padding) break;
      last = 0;
    }
    for (std::size_t n = 0; n < out.size(); ++n) {
      std::int16_t v = g.data[(static_cast<std::size_t>(first) + n) * g.channels + c.index];
      if (v != g.padding) last = v;
      out[n] = last * c.scale + c.offset;
    }
    return true;
  };
  return true;
}

std::string Stem(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void Quiet() { OFLog::configure(OFLogger::OFF_LOG_LEVEL); }

// The program has looked at the file's first bytes (ClaimsDicom).
bool ClaimsDicomFile(const std::string& path) {
  Quiet();
  DcmMetaInfo meta;
  // Only group 2 is read, and no value longer than a UID is loaded.
  if (meta.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, 256).bad()) return false;
  std::string sop = Text(meta, DCM_MediaStorageSOPClassUID);
  return IsEcgClass(sop);
}

// A deflated data set is inflated whole by the library as it is read, with
// no bound: a 400 KB file can hold a private element that inflates to
// 400 MB of zeros. Before the library reads it, the stream is inflated here
// once, counted and thrown away, and refused beyond what a waveform can
// take: its samples deflate to about half, while a bomb inflates a
// thousandfold.
constexpr long long kMaxInflatedFloor = 16LL << 20;
constexpr long long kMaxInflatedRatio = 16;

// Where the data set begins: after the preamble, "DICM" and the file meta
// group (always explicit VR little endian); 0 when the file has none.
long long DataSetStart(const OpenFile& file) {
  std::uint8_t head[132];
  if (!ReadAt(file, 0, head) || std::memcmp(head + 128, "DICM", 4) != 0) return 0;
  long long at = 132;
  for (;;) {
    std::uint8_t e[12];
    if (!ReadAt(file, at, std::span(e, 8)) || LeUnsigned(e, 2) != 0x0002) return at;
    const std::string_view vr(reinterpret_cast<const char*>(e + 4), 2);
    const bool longForm = vr == "OB" || vr == "OW" || vr == "OF" || vr == "SQ" || vr == "UT" || vr == "UN";
    if (longForm) {
      if (!ReadAt(file, at + 8, std::span(e + 8, 4))) return at;
      at += 12 + static_cast<long long>(LeUnsigned(e + 8, 4));
    } else {
      at += 8 + static_cast<long long>(LeUnsigned(e + 6, 2));
    }
  }
}

bool InflatesWithinBound(const std::string& path, std::string& error) {
  auto file = OpenForReading(path, error);
  if (!file) return false;
  const long long start = DataSetStart(*file);
  const long long bound = std::max(kMaxInflatedFloor, kMaxInflatedRatio * file->size);
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return Fail(error, path + ": cannot inflate its data set");
  std::vector<std::uint8_t> in(1 << 16), out(1 << 16);
  long long at = start, inflated = 0;
  int rc = Z_OK;
  while (rc == Z_OK && inflated <= bound) {
    if (z.avail_in == 0) {
      const long long n = std::min<long long>(static_cast<long long>(in.size()), file->size - at);
      if (n <= 0 || !ReadAt(*file, at, std::span(in.data(), static_cast<std::size_t>(n)))) break;
      at += n;
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
    inflated += static_cast<long long>(out.size() - z.avail_out);
  }
  inflateEnd(&z);
  // A stream that ends early or is damaged is the library's to refuse.
  if (inflated > bound)
    return Fail(error, path + ": its deflated data set inflates to more than " + std::to_string(bound >> 20) +
                           " MB, far more than its waveform can need");
  return true;
}

bool OpenDicomFile(const std::string& path, EcgRecord& record, std::string& error) {
  Quiet();
  {
    DcmMetaInfo meta;
    if (meta.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, 256).good() &&
        Text(meta, DCM_TransferSyntaxUID) == UID_DeflatedExplicitVRLittleEndianTransferSyntax &&
        !InflatesWithinBound(path, error))
      return false;
  }
  DcmFileFormat file;
  // Read from the file, the parser checks every length against the bytes
  // left, so a hostile length is refused before anything is allocated for it.
  OFCondition c = file.loadFile(path.c_str());
  if (c.bad()) return Fail(error, path + ": not a readable DICOM file (" + c.text() + ")");
  if (!FromFileFormat(file, Stem(path), record, error)) return Fail(error, path + ": " + error);
  return true;
}
}  // namespace

VELMOR_MODULE_TABLE((RecordModuleTable<ClaimsDicomFile, OpenDicomFile>::calls))
