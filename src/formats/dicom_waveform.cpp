#include "formats/dicom_waveform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "formats/fail.h"
#include "formats/record_bytes.h"

namespace {
using namespace dicom_tag;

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

std::string Text(DicomItem& item, DicomTag tag) {
  std::string t;
  if (!item.Text(tag, t)) return {};
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  return t.substr(i);
}

bool Number(DicomItem& item, DicomTag tag, double& out) { return item.Float64(tag, out); }

// Item i of a sequence, if the sequence has one.
DicomItem* ItemOf(DicomItem& item, DicomTag tag, std::size_t i) {
  std::size_t n = 0;
  return item.Items(tag, n) && i < n ? item.Item(tag, i) : nullptr;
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
void StartOf(DicomItem& ds, RecordFacts& f) {
  CivilTime t;
  std::string dt = Text(ds, kAcquisitionDateTime);
  dt = dt.substr(0, dt.find_first_of("+-&"));  // no time zone
  if (dt.size() >= 8 && Date(dt.substr(0, 8), t) && (dt.size() == 8 || Time(dt.substr(8), t))) {
    f.start = t;
    f.startHasDate = true;
    return;
  }
  const DicomTag pairs[][2] = {
      {kAcquisitionDate, kAcquisitionTime}, {kContentDate, kContentTime}, {kStudyDate, kStudyTime}};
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
std::string Age(DicomItem& ds, const RecordFacts& f) {
  std::string as = Text(ds, kPatientAge);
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
  if (!Date(Text(ds, kPatientBirthDate), birth) || !f.start || !f.startHasDate) return {};
  return AgeInYears(birth, *f.start);
}

std::string Label(DicomItem& def, std::size_t k) {
  DicomItem* source = ItemOf(def, kChannelSourceSequence, 0);
  if (source)
    if (std::string m = Text(*source, kCodeMeaning); !m.empty()) return m;
  if (std::string l = Text(def, kChannelLabel); !l.empty()) return l;
  if (source)
    if (std::string v = Text(*source, kCodeValue); !v.empty()) return v;
  return "channel " + std::to_string(k + 1);
}

bool Samples(DicomItem& item, std::size_t count, std::vector<std::int16_t>& out, std::string& error) {
  unsigned long bytes = 0;
  if (!item.Length(kWaveformData, bytes)) return Fail(error, "no waveform data");
  if (bytes != count * 2)
    return Fail(error, "holds " + std::to_string(bytes) + " bytes of waveform data where its channels and samples need " +
                       std::to_string(count * 2));
  out.resize(count);
  if (!item.Words(kWaveformData, out)) return Fail(error, "its waveform data cannot be read");
  return true;
}

bool ReadGroup(DicomItem& item, std::size_t g, Group& group, std::vector<EcgSignal>& signals,
               std::vector<Channel>& channels, std::string& error) {
  const std::string where = "waveform group " + std::to_string(g + 1) + ": ";
  std::uint16_t nch = 0, bits = 0;
  std::uint32_t ns = 0;
  double rate = 0;
  std::string interpretation = Text(item, kWaveformSampleInterpretation);
  if (!item.Uint16(kWaveformBitsAllocated, bits)) return Fail(error, where + "no bits allocated");
  if (bits != 16)
    return Fail(error, where + std::to_string(bits) + " bits allocated a sample are not supported (16 are)");
  if (interpretation != "SS")
    return Fail(error, where + "sample interpretation \"" + interpretation +
                       "\" is not supported (SS, signed 16-bit, is)");
  if (!item.Uint16(kNumberOfWaveformChannels, nch) || nch == 0) return Fail(error, where + "no number of channels");
  if (!item.Uint32(kNumberOfWaveformSamples, ns) || ns == 0) return Fail(error, where + "no number of samples");
  if (!Number(item, kSamplingFrequency, rate) || !std::isfinite(rate) || rate <= 0 || rate > 1e6)
    return Fail(error, where + "no valid sampling frequency");
  std::size_t defs = 0;
  if (!item.Items(kChannelDefinitionSequence, defs)) defs = 0;
  if (defs != nch)
    return Fail(error, where + "the channel definition sequence describes " + std::to_string(defs) +
                       " channels, the group holds " + std::to_string(nch));
  group.channels = nch;
  group.samples = ns;
  if (!Samples(item, static_cast<std::size_t>(nch) * ns, group.data, error)) return Fail(error, where + error);
  std::uint16_t pad = 0;
  if (item.Uint16(kWaveformPaddingValue, pad)) group.padding = static_cast<std::int16_t>(pad);

  for (std::size_t k = 0; k < nch; ++k) {
    DicomItem& def = *item.Item(kChannelDefinitionSequence, k);
    EcgSignal s;
    s.label = Label(def, k);
    s.rate = rate;
    s.length = ns;
    Channel c{g, k};
    double sensitivity = 0, correction = 1, baseline = 0;
    if (Number(def, kChannelSensitivity, sensitivity)) {
      if (DicomItem* unit = ItemOf(def, kChannelSensitivityUnitsSequence, 0)) s.unit = Text(*unit, kCodeValue);
      if (s.unit.empty()) s.unit = "no unit";
      Number(def, kChannelSensitivityCorrectionFactor, correction);
      Number(def, kChannelBaseline, baseline);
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

// The MIT mnemonic of a code item naming a beat ("10:8208" in MDC); 0 for
// any other. Three of the beats' codes are also, in DICOM's list of ECG
// annotations, those of defibrillation spikes: the meaning tells them apart.
char BeatOfCode(DicomItem& code) {
  if (Text(code, kCodingSchemeDesignator) != "MDC") return 0;
  const std::string value = Text(code, kCodeValue);
  const std::size_t colon = value.find(':');
  int partition = 0, term = 0;
  if (colon == std::string::npos || colon == 0 || colon > 3 || value.size() - colon - 1 > 5 ||
      !Digits(value, 0, colon, partition) || !Digits(value, colon + 1, value.size() - colon - 1, term))
    return 0;
  std::string meaning = Text(code, kCodeMeaning);
  for (char& c : meaning) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (meaning.find("spike") != std::string::npos) return 0;
  return MdcBeatMnemonic(static_cast<unsigned>(partition), static_cast<unsigned>(term));
}

// DS values apart by "\", as seconds.
bool Offsets(DicomItem& item, std::vector<double>& out) {
  std::string all;
  if (!item.Text(kReferencedTimeOffsets, all)) return false;
  out.clear();
  std::size_t from = 0;
  for (;;) {
    const std::size_t to = all.find('\\', from);
    std::string one = all.substr(from, to == std::string::npos ? std::string::npos : to - from);
    while (!one.empty() && (one.back() == ' ' || one.back() == '\0')) one.pop_back();
    while (!one.empty() && one.front() == ' ') one.erase(0, 1);
    char* end = nullptr;
    const double v = std::strtod(one.c_str(), &end);
    if (one.empty() || end != one.c_str() + one.size() || !std::isfinite(v)) return false;
    out.push_back(v);
    if (to == std::string::npos) return true;
    from = to + 1;
  }
}

struct Beats {
  std::vector<BeatLabel> labels;
  std::string error;  // the first damaged beat annotation, if any
};

// The beats of the waveform annotation sequence, in time order. A beat lies
// in the group its first referenced channel belongs to, else in the first
// group of the original recording; one annotating a derived group (a median
// beat) is not a beat of the record. Its place is each sample position (from
// 1) or time offset of a point or of points, the middle of a segment.
std::optional<Beats> ReadBeats(DicomItem& ds, const std::vector<Group>& groups, const std::vector<bool>& original,
                               std::size_t firstOriginal, const std::vector<double>& rates) {
  std::size_t count = 0;
  if (!ds.Items(kWaveformAnnotationSequence, count) || count == 0) return std::nullopt;
  Beats beats;
  bool any = false;
  for (std::size_t i = 0; i < count && beats.error.empty(); ++i) {
    DicomItem* a = ds.Item(kWaveformAnnotationSequence, i);
    DicomItem* name = a ? ItemOf(*a, kConceptNameCodeSequence, 0) : nullptr;
    char label = name ? BeatOfCode(*name) : 0;
    if (!label) continue;
    // A heart beat whose class is given as the annotation's coded value.
    if (label == 'Q' && Text(*name, kCodeValue) == "10:8192")
      if (DicomItem* value = ItemOf(*a, kConceptCodeSequence, 0))
        if (const char classed = BeatOfCode(*value)) label = classed;
    any = true;
    const std::string where = "its waveform annotation " + std::to_string(i + 1) + " (a beat)";
    std::size_t g = firstOriginal;
    std::vector<std::uint32_t> channels;
    if (a->Unsigneds(kReferencedWaveformChannels, channels) && !channels.empty()) {
      if (channels[0] < 1 || channels[0] > groups.size()) {
        beats.error = where + " refers to waveform group " + std::to_string(channels[0]) + ", which the file lacks";
        break;
      }
      g = channels[0] - 1;
    }
    if (!original[g]) continue;
    std::vector<double> at;
    std::vector<std::uint32_t> positions;
    if (a->Unsigneds(kReferencedSamplePositions, positions) && !positions.empty()) {
      for (std::uint32_t p : positions) {
        if (p < 1 || p > groups[g].samples) {
          beats.error = where + " lies at sample " + std::to_string(p) + ", outside its waveform's " +
                        std::to_string(groups[g].samples);
          break;
        }
        at.push_back((p - 1) / rates[g]);
      }
    } else if (Offsets(*a, at) && !at.empty()) {
      const double length = static_cast<double>(groups[g].samples) / rates[g];
      for (double t : at)
        if (t < 0 || t > length) {
          beats.error = where + " lies at " + std::to_string(t) + " s, outside its waveform";
          break;
        }
    } else {
      beats.error = where + " has no sample position or time offset";
    }
    if (!beats.error.empty()) break;
    const std::string range = Text(*a, kTemporalRangeType);
    if (range == "SEGMENT" && at.size() >= 2) at = {(at[0] + at[1]) / 2};
    else if (range != "POINT" && range != "MULTIPOINT") at.resize(1);
    for (double t : at) beats.labels.push_back({t, label});
  }
  if (!any) return std::nullopt;
  if (!beats.error.empty()) beats.labels.clear();
  PutInTimeOrder(beats.labels);
  return beats;
}

}  // namespace

bool IsDicomEcgClass(const std::string& sop) {
  return sop == "1.2.840.10008.5.1.4.1.1.9.1.1" ||  // 12-lead ECG waveform storage
         sop == "1.2.840.10008.5.1.4.1.1.9.1.2" ||  // general ECG waveform storage
         sop == "1.2.840.10008.5.1.4.1.1.9.1.3";    // ambulatory ECG waveform storage
}

bool DicomWaveformRecord(DicomItem& ds, const std::string& sop, const std::string& name,
                         void (*makeTextsUtf8)(void* context), void* context, EcgRecord& record,
                         std::string& error) {
  if (!IsDicomEcgClass(sop))
    return Fail(error, sop.empty() ? "a DICOM file without a SOP class, not an ECG"
                                   : "a DICOM file of SOP class " + sop + ", not an ECG waveform");
  // Names may come in any of DICOM's character sets; the record's texts are
  // UTF-8. A set that cannot be converted leaves the bytes as they are.
  makeTextsUtf8(context);

  std::size_t count = 0;
  if (!ds.Items(kWaveformSequence, count) || count == 0) return Fail(error, "no waveform sequence");
  // The original recording's groups come first, so the lead chosen by
  // default is a rhythm strip and not a median beat made from it.
  std::vector<std::size_t> order;
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t g = 0; g < count; ++g)
      if ((Text(*ds.Item(kWaveformSequence, g), kWaveformOriginality) == "ORIGINAL") == (pass == 0))
        order.push_back(g);

  auto groups = std::make_shared<std::vector<Group>>(count);
  std::vector<Channel> channels;
  std::vector<bool> original(count);
  std::vector<double> rates(count);
  record = EcgRecord{};
  record.name = name;
  for (std::size_t g : order) {
    DicomItem& item = *ds.Item(kWaveformSequence, g);
    std::size_t first = record.signals.size();
    if (!ReadGroup(item, g, (*groups)[g], record.signals, channels, error)) return false;
    original[g] = Text(item, kWaveformOriginality) == "ORIGINAL";
    rates[g] = record.signals.back().rate;
    if (g != order.front()) {
      std::string label = Text(item, kMultiplexGroupLabel);
      for (std::size_t i = first; i < record.signals.size(); ++i)
        record.signals[i].label += " (" + (label.empty() ? "group " + std::to_string(g + 1) : label) + ")";
    }
  }

  RecordFacts& f = record.facts;
  StartOf(ds, f);
  f.name = PersonName(Text(ds, kPatientName));
  std::string sex = Text(ds, kPatientSex);
  f.sex = sex == "M" || sex == "F" ? sex : "";
  f.age = Age(ds, f);
  f.doctor = PersonName(Text(ds, kPerformingPhysicianName));
  if (f.doctor.empty()) f.doctor = PersonName(Text(ds, kOperatorsName));
  // The record number is the clinic's number for the patient, its case
  // history or outpatient card: the Patient ID. The examination's own
  // (Accession) number only where the patient has none.
  f.recordNumber = Text(ds, kPatientId);
  if (f.recordNumber.empty()) f.recordNumber = Text(ds, kAccessionNumber);
  if (f.recordNumber.empty()) f.recordNumber = name;

  // Where no group says it is the original recording, the first stands for it.
  original[order.front()] = true;
  if (auto beats = ReadBeats(ds, *groups, original, order.front(), rates))
    record.beats = KeptBeats(std::move(beats->labels), std::move(beats->error));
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

long long DicomInflatedBound(long long fileSize) {
  constexpr long long kMaxInflatedFloor = 16LL << 20;
  constexpr long long kMaxInflatedRatio = 16;
  return std::max(kMaxInflatedFloor, kMaxInflatedRatio * fileSize);
}

std::string DicomInflatesTooFar(const std::string& path, long long bound) {
  return path + ": its deflated data set inflates to more than " + std::to_string(bound >> 20) +
         " MB, far more than its waveform can need";
}

std::string DicomRecordName(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
