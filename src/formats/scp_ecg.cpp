#include "formats/scp_ecg.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "formats/fail.h"
#include "formats/record_bytes.h"
#include "formats/scp_huffman.h"

namespace {
// 8 Mi samples (32 MB): far beyond a resting ECG's 12 leads of 10 s.
constexpr long long kMaxSamples = 1LL << 23;
constexpr std::size_t kSectionHeader = 16;
constexpr int kDefaultHuffman = 19999;

using Bytes = std::span<const std::uint8_t>;

std::string Section(int id) { return "section " + std::to_string(id); }
unsigned U16(const std::uint8_t* p) { return static_cast<unsigned>(LeUnsigned(p, 2)); }
long long U32(const std::uint8_t* p) { return static_cast<long long>(LeUnsigned(p, 4)); }

// A section found and checked: the bytes after its 16-byte header.
using Sections = std::map<int, Bytes>;

// The section at offset: within the record, the one the pointer names, of
// the length the pointer gives, and its CRC right.
bool CheckSection(Bytes record, long long offset, int id, long long length, Bytes& data, std::string& error) {
  const auto size = static_cast<long long>(record.size());
  if (length < static_cast<long long>(kSectionHeader) || offset < 6 || offset + length > size)
    return Fail(error, Section(id) + " (" + std::to_string(length) + " bytes at byte " + std::to_string(offset) +
                           ") does not lie within the record");
  const std::uint8_t* p = record.data() + offset;
  if (static_cast<int>(U16(p + 2)) != id)
    return Fail(error, Section(id) + "'s pointer leads to the header of section " + std::to_string(U16(p + 2)));
  if (U32(p + 4) != length)
    return Fail(error, Section(id) + " is " + std::to_string(U32(p + 4)) + " bytes long by its header, " +
                           std::to_string(length) + " by the pointer section");
  if (ScpCrc(record.subspan(static_cast<std::size_t>(offset) + 2, static_cast<std::size_t>(length) - 2)) != U16(p))
    return Fail(error, Section(id) + " fails its CRC check");
  data = record.subspan(static_cast<std::size_t>(offset) + kSectionHeader, static_cast<std::size_t>(length) - kSectionHeader);
  return true;
}

// The record's frame: its length, its CRC, and every section the pointer
// section names, each checked.
bool FindSections(Bytes record, Sections& sections, std::string& error) {
  if (record.size() < 6 + kSectionHeader)
    return Fail(error, "too short for an SCP-ECG record (" + std::to_string(record.size()) + " bytes)");
  const long long length = U32(record.data() + 2), size = static_cast<long long>(record.size());
  if (length != size)
    return Fail(error, std::string(length > size ? "truncated: " : "") + "its record length says " +
                           std::to_string(length) + " bytes, but the file holds " + std::to_string(size));
  if (ScpCrc(record.subspan(2)) != U16(record.data())) return Fail(error, "the record fails its CRC check");
  Bytes pointers;
  if (!CheckSection(record, 6, 0, U32(record.data() + 10), pointers, error)) return false;
  if (pointers.size() % 10 != 0) return Fail(error, "section 0 holds " + std::to_string(pointers.size()) + " bytes, not whole pointers");
  for (std::size_t at = 0; at < pointers.size(); at += 10) {
    const int id = static_cast<int>(U16(&pointers[at]));
    const long long bytes = U32(&pointers[at + 2]), index = U32(&pointers[at + 6]);
    if (bytes == 0 || id == 0) continue;  // a section the record does not have
    if (sections.count(id)) return Fail(error, Section(id) + " is named twice in the pointer section");
    if (!CheckSection(record, index - 1, id, bytes, sections[id], error)) return false;
  }
  return true;
}

// Section 1's tagged fields: tag, 16-bit length, value; tag 255 ends them
// (a zero byte after the last field is the padding to an even length).
bool ReadTags(Bytes data, std::map<int, Bytes>& tags, std::string& error) {
  for (std::size_t at = 0; at < data.size();) {
    if (data.size() - at < 3) {
      if (std::all_of(data.begin() + static_cast<std::ptrdiff_t>(at), data.end(), [](std::uint8_t b) { return b == 0; })) break;
      return Fail(error, "section 1 ends within a field's tag");
    }
    const int tag = data[at];
    const std::size_t n = U16(&data[at + 1]);
    if (n > data.size() - at - 3) return Fail(error, "section 1's field " + std::to_string(tag) + " runs past the section's end");
    if (tag == 255) break;
    tags.emplace(tag, data.subspan(at + 3, n));
    at += 3 + n;
  }
  return true;
}

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || (n == 2 && c < 0xC2) || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The device's language support code (tag 14) that names ISO 8859-5.
constexpr int kCyrillic = 0x13;

// A text field: up to its first NUL, trimmed; UTF-8 as it is (version 3
// writes UTF-8), else in the character set the device names: ISO 8859-5
// (Cyrillic) where it says so, ISO 8859-1 otherwise.
std::string Text(const std::map<int, Bytes>& tags, int tag, int language) {
  auto it = tags.find(tag);
  if (it == tags.end()) return {};
  std::string raw(it->second.begin(), std::find(it->second.begin(), it->second.end(), 0));
  auto first = raw.find_first_not_of(" \t\r\n"), last = raw.find_last_not_of(" \t\r\n");
  raw = first == std::string::npos ? std::string() : raw.substr(first, last - first + 1);
  if (ValidUtf8(raw)) return raw;
  std::string out;
  for (unsigned char c : raw) {
    char32_t u = c;
    if (language == kCyrillic && c > 0xA0 && c != 0xAD) u = c == 0xF0 ? U'\u2116' : c == 0xFD ? U'\u00A7' : 0x360 + c;
    AppendUtf8(out, u);
  }
  return out;
}

bool Date(const std::map<int, Bytes>& tags, int tag, CivilTime& t) {
  auto it = tags.find(tag);
  if (it == tags.end() || it->second.size() < 4) return false;
  const std::uint8_t* p = it->second.data();
  t.year = static_cast<int>(U16(p));
  t.month = p[2];
  t.day = p[3];
  return t.year > 0 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31;
}

// The patient and the acquisition, from section 1.
RecordFacts Facts(const std::map<int, Bytes>& tags) {
  RecordFacts f;
  const auto device = tags.find(14);
  const int language = device != tags.end() && device->second.size() > 16 ? device->second[16] : 0;
  const std::string last = Text(tags, 0, language), first = Text(tags, 1, language);
  f.name = last + (last.empty() || first.empty() ? "" : " ") + first;
  f.recordNumber = Text(tags, 2, language);
  f.doctor = Text(tags, 21, language);  // the latest confirming physician, else the referring one
  if (f.doctor.empty()) f.doctor = Text(tags, 20, language);
  if (auto it = tags.find(8); it != tags.end() && !it->second.empty())
    f.sex = it->second[0] == 1 ? "M" : it->second[0] == 2 ? "F" : "";

  CivilTime start;
  const bool haveDate = Date(tags, 25, start);
  bool haveTime = false;
  if (auto it = tags.find(26); it != tags.end() && it->second.size() >= 3) {
    const std::uint8_t* p = it->second.data();
    haveTime = p[0] < 24 && p[1] < 60 && p[2] < 60;
    if (haveTime) start.hour = p[0], start.minute = p[1], start.second = p[2];
  }
  if (haveDate || haveTime) {
    f.start = start;
    f.startHasDate = haveDate;
  }

  // The age in years as written, else from the birth date, else from an age
  // in smaller units.
  CivilTime birth;
  if (auto it = tags.find(4); it != tags.end() && it->second.size() >= 3 && it->second[2] == 1) {
    f.age = std::to_string(U16(it->second.data()));
  } else if (haveDate && Date(tags, 5, birth)) {
    f.age = AgeInYears(birth, start);
  } else if (it != tags.end() && it->second.size() >= 3) {
    constexpr int kPerYear[] = {1, 1, 12, 52, 365, 8766};
    const int unit = it->second[2];
    if (unit < 6) f.age = std::to_string(U16(it->second.data()) / kPerYear[unit]);
  }
  return f;
}

struct Lead {
  long long first = 0, last = 0;  // sample numbers from 1
  int code = 0;
  long long Count() const { return last - first + 1; }
};

// Section 5 or 6: how its samples are coded, and each lead's bytes.
struct Coded {
  unsigned nanovolts = 0, microseconds = 0;  // a unit of amplitude, a sample interval
  int differences = 0, bimodal = 0;
  std::vector<Bytes> leads;
};

bool ReadCoded(Bytes data, int id, std::size_t leads, Coded& c, std::string& error) {
  if (data.size() < 6 + 2 * leads) return Fail(error, Section(id) + " is too short for its " + std::to_string(leads) + " leads");
  c.nanovolts = U16(&data[0]);
  c.microseconds = U16(&data[2]);
  c.differences = data[4];
  c.bimodal = data[5];
  if (c.nanovolts == 0) return Fail(error, Section(id) + " gives an amplitude of 0 nV a unit");
  if (c.microseconds == 0) return Fail(error, Section(id) + " gives a sample interval of 0 us");
  if (c.differences > 2)
    return Fail(error, Section(id) + " names difference coding " + std::to_string(c.differences) + ", not 0, 1 or 2");
  std::size_t at = 6 + 2 * leads;
  for (std::size_t i = 0; i < leads; ++i) {
    const std::size_t n = U16(&data[6 + 2 * i]);
    if (n > data.size() - at)
      return Fail(error, Section(id) + "'s lead " + std::to_string(i + 1) + " runs past the section's end");
    c.leads.push_back(data.subspan(at, n));
    at += n;
  }
  return true;
}

// One lead's values from its bytes: Huffman-coded or plain 16-bit, then
// its differences undone. No code is shorter than a bit, so the bytes
// bound the samples before any room is made for them.
// How section 6 (and 5) is coded: plain 16-bit values, the default Huffman
// table, or the record's own tables.
struct Coding {
  bool huffman = false;
  const ScpHuffmanTables* tables = nullptr;  // null: the default table
};

bool DecodeLead(Bytes bytes, const Coding& coding, int differences, long long count, const std::string& what,
                std::vector<std::int64_t>& out, std::string& error) {
  if (!coding.huffman && static_cast<long long>(bytes.size()) != 2 * count)
    return Fail(error, what + " holds " + std::to_string(bytes.size()) + " bytes, not the " + std::to_string(2 * count) +
                           " its " + std::to_string(count) + " samples take");
  // A table of the record's own may have a code of no bits (a device's one
  // 16-bit code): its values are then bounded by their own bits.
  out.assign(static_cast<std::size_t>(std::min(count, 8 * static_cast<long long>(bytes.size()))), 0);
  if (coding.huffman) {
    bool unknown = false;
    const std::size_t got =
        coding.tables ? DecodeScpHuffman(*coding.tables, bytes, out, &unknown) : DecodeScpHuffman(bytes, out);
    if (unknown)
      return Fail(error, what + " holds a code its Huffman tables lack, after " + std::to_string(got) + " of its " +
                             std::to_string(count) + " samples");
    if (static_cast<long long>(got) < count)
      return Fail(error, what + " ends after " + std::to_string(got) + " of its " + std::to_string(count) + " samples");
  } else {
    for (long long i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = LeSigned(&bytes[static_cast<std::size_t>(2 * i)], 2);
  }
  if (!UndoScpDifferences(differences, out)) return Fail(error, what + "'s differences run out of range");
  return true;
}

// What reference beat subtraction took away (sections 4 and 5): each
// lead's reference beat, and the zones around the QRS complexes of type 0.
struct ReferenceBeat {
  unsigned nanovolts = 0;
  long long fiducial = 0;                      // in the beat, from 1
  std::vector<std::vector<std::int64_t>> leads;
  struct Zone {
    long long from, at, to;  // sample numbers in the rhythm, from 1
  };
  std::vector<Zone> zones;
};

bool ReadReferenceBeat(const Sections& s, const std::vector<Lead>& leads, const Coding& coding, const Coded& rhythm,
                       long long shift, ReferenceBeat& ref, std::string& error) {
  if (!s.count(4) || !s.count(5))
    return Fail(error, "reference beat subtraction is flagged, but section " + std::string(s.count(4) ? "5" : "4") +
                           " is missing");
  Coded beat;
  if (!ReadCoded(s.at(5), 5, leads.size(), beat, error)) return false;
  if (beat.microseconds != rhythm.microseconds)
    return Fail(error, "the reference beat's sample interval (" + std::to_string(beat.microseconds) +
                           " us) differs from the rhythm's (" + std::to_string(rhythm.microseconds) + " us)");
  Bytes q = s.at(4);
  if (q.size() < 6) return Fail(error, "section 4 is too short");
  const long long length = U16(&q[0]) * 1000LL / beat.microseconds;
  ref.nanovolts = beat.nanovolts;
  ref.fiducial = U16(&q[2]);
  const std::size_t complexes = U16(&q[4]);
  if (length < 1 || ref.fiducial < 1 || ref.fiducial > length)
    return Fail(error, "section 4's reference beat (" + std::to_string(length) + " samples, fiducial at " +
                           std::to_string(ref.fiducial) + ") cannot be");
  if (q.size() < 6 + 14 * complexes)
    return Fail(error, "section 4 counts " + std::to_string(complexes) + " QRS complexes but holds fewer");
  ref.leads.resize(leads.size());
  for (std::size_t i = 0; i < leads.size(); ++i)
    if (!DecodeLead(beat.leads[i], coding, beat.differences, length,
                    "lead " + ScpLeadName(leads[i].code) + "'s reference beat", ref.leads[i], error))
      return false;
  for (std::size_t k = 0; k < complexes; ++k) {
    const std::uint8_t* p = &q[6 + 14 * k];
    const ReferenceBeat::Zone z{U32(p + 2) + shift, U32(p + 6) + shift, U32(p + 10) + shift};
    if (U16(p) != 0) continue;  // only beats of type 0 had the reference taken away
    if (z.from < 1 || z.to < z.from || z.at < z.from || z.at > z.to)
      return Fail(error, "section 4's QRS complex " + std::to_string(k + 1) + " has a subtraction zone that cannot be");
    ref.zones.push_back(z);
  }
  // Each beat had the reference taken away once: zones that overlap would
  // add it back twice (and a record of thousands of them would cost as many
  // passes over the lead).
  std::sort(ref.zones.begin(), ref.zones.end(),
            [](const ReferenceBeat::Zone& a, const ReferenceBeat::Zone& b) { return a.from < b.from; });
  for (std::size_t k = 1; k < ref.zones.size(); ++k)
    if (ref.zones[k].from <= ref.zones[k - 1].to)
      return Fail(error, "section 4's QRS subtraction zones overlap (samples " + std::to_string(ref.zones[k - 1].from) + "-" +
                             std::to_string(ref.zones[k - 1].to) + " and " + std::to_string(ref.zones[k].from) + "-" +
                             std::to_string(ref.zones[k].to) + ")");
  return true;
}

// The reference beat added back to one lead's residue, both in nanovolts;
// false when a sum lies beyond any voltage a record can hold.
bool AddReferenceBeat(const ReferenceBeat& ref, std::size_t i, const Lead& lead, unsigned nanovolts,
                      std::vector<std::int64_t>& values, std::string& error) {
  // Both terms stay below 2^56 (values within UndoScpDifferences's 2^40,
  // units below 2^16) and the zones do not overlap, so no sum overflows.
  constexpr std::int64_t kMaxNanovolts = static_cast<std::int64_t>(kMaxMillivolts * 1e6);
  const std::vector<std::int64_t>& beat = ref.leads[i];
  for (std::int64_t& v : values) v *= nanovolts;
  const auto length = static_cast<long long>(beat.size());
  for (const ReferenceBeat::Zone& z : ref.zones) {
    // The beat's samples lie from its fiducial's place back and on.
    const long long from = std::max({z.from, lead.first, z.at - ref.fiducial + 1});
    const long long to = std::min({z.to, lead.last, z.at - ref.fiducial + length});
    for (long long n = from; n <= to; ++n) {
      std::int64_t& v = values[static_cast<std::size_t>(n - lead.first)];
      v += beat[static_cast<std::size_t>(n - z.at + ref.fiducial - 1)] * ref.nanovolts;
      if (v > kMaxNanovolts || v < -kMaxNanovolts)
        return Fail(error, "lead " + ScpLeadName(lead.code) + " with its reference beat added back reaches " +
                               std::to_string(v / 1000000) + " mV at sample " + std::to_string(n) +
                               ", beyond any ECG");
    }
  }
  return true;
}
// The QRS complexes of section 4, each at its fiducial point, as beats.
// Section 4 types a complex only by its likeness to the record's reference
// beat (type 0 has its morphology, other numbers other shapes), which names
// no clinical class: every beat is 'Q', one the record does not classify.
void ReadQrsLocations(const Sections& s, const Lead& lead, long long shift, double rate, ScpDocument& out) {
  if (!s.count(4)) return;
  out.hasBeats = true;
  const Bytes& q = s.at(4);
  if (q.size() < 6) {
    out.beatsError = "section 4 is too short";
    return;
  }
  const std::size_t complexes = U16(&q[4]);
  if (q.size() < 6 + 14 * complexes) {
    out.beatsError = "section 4 counts " + std::to_string(complexes) + " QRS complexes but holds fewer";
    return;
  }
  for (std::size_t k = 0; k < complexes; ++k) {
    const long long at = U32(&q[6 + 14 * k + 6]) + shift;
    if (at < lead.first || at > lead.last) {
      out.beatsError = "section 4's QRS complex " + std::to_string(k + 1) + " lies at sample " +
                       std::to_string(at - shift) + ", outside the rhythm's " + std::to_string(lead.first - shift) +
                       " to " + std::to_string(lead.last - shift);
      out.beats.clear();
      return;
    }
    out.beats.push_back({static_cast<double>(at - lead.first) / rate, 'Q'});
  }
  PutInTimeOrder(out.beats);
}
}  // namespace

std::uint16_t ScpCrc(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0xFFFF;
  for (std::uint8_t b : bytes) {
    crc ^= static_cast<std::uint16_t>(b << 8);
    for (int i = 0; i < 8; ++i) crc = static_cast<std::uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
  }
  return crc;
}

bool LooksLikeScpBytes(std::span<const std::uint8_t> head) {
  static constexpr std::uint8_t kMark[] = {'S', 'C', 'P', 'E', 'C', 'G'};
  return head.size() >= 22 && head[8] == 0 && head[9] == 0 && std::equal(head.begin() + 16, head.begin() + 22, kMark);
}

bool ParseScp(std::span<const std::uint8_t> bytes, ScpDocument& out, std::string& error) {
  Sections s;
  if (!FindSections(bytes, s, error)) return false;
  std::map<int, Bytes> tags;
  if (s.count(1) && !ReadTags(s.at(1), tags, error)) return false;
  if (!s.count(3)) return Fail(error, "no lead definition (section 3)");
  if (!s.count(6)) return Fail(error, "no rhythm data (section 6)");

  Bytes d = s.at(3);
  if (d.size() < 2 || d[0] == 0) return Fail(error, "section 3 defines no leads");
  const std::size_t n = d[0];
  const bool subtracted = d[1] & 1;
  if (d.size() < 2 + 9 * n) return Fail(error, "section 3 is too short for its " + std::to_string(n) + " leads");
  std::vector<Lead> leads(n);
  // Some devices number the first sample 0: their leads, and the QRS zones
  // of section 4, are then counted from 0 throughout.
  long long shift = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (U32(&d[2 + 9 * i]) == 0) shift = 1;
  long long total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = &d[2 + 9 * i];
    leads[i] = Lead{U32(p) + shift, U32(p + 4) + shift, p[8]};
    if (leads[i].first < 1 || leads[i].last < leads[i].first)
      return Fail(error, "section 3's lead " + std::to_string(i + 1) + " runs from sample " +
                             std::to_string(leads[i].first - shift) + " to " + std::to_string(leads[i].last - shift));
    total += leads[i].Count();
  }
  if (total > kMaxSamples) return Fail(error, "more than " + std::to_string(kMaxSamples) + " samples: too large a record to import");

  Coding coding;
  ScpHuffmanTables tables;
  if (s.count(2)) {
    if (s.at(2).size() < 2) return Fail(error, "section 2 is too short");
    coding.huffman = true;
    if (U16(s.at(2).data()) != kDefaultHuffman) {
      if (!ReadScpHuffmanTables(s.at(2), tables, error)) return false;
      coding.tables = &tables;
    }
  }
  Coded rhythm;
  if (!ReadCoded(s.at(6), 6, n, rhythm, error)) return false;
  if (rhythm.bimodal != 0) return Fail(error, "bimodal compression (section 6), which is not read");

  ReferenceBeat ref;
  if (subtracted && !ReadReferenceBeat(s, leads, coding, rhythm, shift, ref, error)) return false;
  out = ScpDocument{};
  if (shift)
    out.warning = "section 3 numbers the first sample 0, not 1; its leads were read as numbered from 0";
  const double rate = 1e6 / rhythm.microseconds;
  // Lead by lead, so that only one lead's values are ever held beside the
  // samples kept.
  std::vector<std::int64_t> values;
  for (std::size_t i = 0; i < n; ++i) {
    EcgSignal sig;
    sig.label = ScpLeadName(leads[i].code);
    sig.rate = rate;
    sig.length = leads[i].Count();
    sig.unit = "mV";
    if (!DecodeLead(rhythm.leads[i], coding, rhythm.differences, sig.length, "lead " + sig.label + "'s rhythm data", values,
                    error))
      return false;
    // With the reference beat added back the values are in nanovolts,
    // without it in the rhythm's units.
    double nanovolts = rhythm.nanovolts;
    if (subtracted) {
      if (!AddReferenceBeat(ref, i, leads[i], rhythm.nanovolts, values, error)) return false;
      nanovolts = 1;
    }
    std::vector<float> mv(values.size());
    std::transform(values.begin(), values.end(), mv.begin(),
                   [&](std::int64_t v) { return static_cast<float>(static_cast<double>(v) * nanovolts * 1e-6); });
    out.signals.push_back(sig);
    out.samples.push_back(std::move(mv));
  }
  out.facts = Facts(tags);
  ReadQrsLocations(s, leads.front(), shift, rate, out);
  return true;
}
