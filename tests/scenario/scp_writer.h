// SCP-ECG records made byte by byte from the standard's tables, for the
// tests: no independent program here writes the format. Sections are kept
// apart until the record is put together, so a test can damage one and
// still have every CRC right, or damage the bytes after.
#pragma once
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace scp {

inline std::string Le(std::uint64_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}

// CRC-CCITT (polynomial 0x1021, from 0xFFFF), worked out bit by bit here.
inline std::uint16_t Crc(const std::string& bytes, std::size_t from = 0) {
  unsigned crc = 0xFFFF;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    for (int bit = 7; bit >= 0; --bit) {
      const unsigned in = static_cast<unsigned char>(bytes[i]) >> bit & 1;
      const unsigned top = crc >> 15 & 1;
      crc = (crc << 1) & 0xFFFF;
      if (top ^ in) crc ^= 0x1021;
    }
  }
  return static_cast<std::uint16_t>(crc);
}

// Section 1's fields: tag, length, value.
inline std::string Tag(int tag, const std::string& value) { return static_cast<char>(tag) + Le(value.size(), 2) + value; }
inline std::string TextTag(int tag, const std::string& text) { return Tag(tag, text + std::string(1, '\0')); }

struct Record {
  std::map<int, std::string> sections;  // each section's data, after its 16-byte header
  int version = 20;                     // the protocol version written in each header

  // The whole record: its CRC and length, the pointer section (sections 0
  // to 11 always named, as the standard asks), then each section present.
  std::string Bytes() const {
    std::vector<int> ids;
    for (int id = 1; id <= 11; ++id) ids.push_back(id);
    for (const auto& [id, d] : sections)
      if (id > 11) ids.push_back(id);
    const std::size_t pointerLength = 16 + 10 * (ids.size() + 1);
    std::string pointers = Le(0, 2) + Le(pointerLength, 4) + Le(7, 4), body;
    std::size_t at = 6 + pointerLength;
    for (int id : ids) {
      auto it = sections.find(id);
      if (it == sections.end()) {
        pointers += Le(static_cast<unsigned>(id), 2) + Le(0, 4) + Le(0, 4);
        continue;
      }
      std::string s = Section(id, it->second);
      pointers += Le(static_cast<unsigned>(id), 2) + Le(s.size(), 4) + Le(at + 1, 4);
      body += s;
      at += s.size();
    }
    std::string rest = Le(0, 4) + Section(0, pointers) + body;
    rest.replace(0, 4, Le(rest.size() + 2, 4));
    return Le(Crc(rest), 2) + rest;
  }

  std::string Section(int id, std::string data) const {
    if (data.size() % 2) data += '\0';  // sections are of even length
    std::string s = Le(static_cast<unsigned>(id), 2) + Le(data.size() + 16, 4) + static_cast<char>(version) +
                    static_cast<char>(version) + (id == 0 ? std::string("SCPECG") : std::string(6, '\0')) + data;
    return Le(Crc(s), 2) + s;
  }
};

// Bits written from each byte's high bit down, the last byte filled with 0.
struct BitWriter {
  std::string bytes;
  int used = 8;
  void Put(unsigned bits, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used == 8) bytes += '\0', used = 0;
      if (bits >> i & 1) bytes.back() = static_cast<char>(bytes.back() | 0x80 >> used);
      ++used;
    }
  }
};

// The default Huffman table: 0 is "0"; +-1 to +-8 that many ones, a zero
// and the sign (1 for minus); then nine ones, a zero and 8 bits, or ten
// ones and 16 bits.
inline std::string Huffman(const std::vector<long long>& values) {
  BitWriter w;
  for (long long v : values) {
    const long long a = v < 0 ? -v : v;
    if (v == 0) {
      w.Put(0, 1);
    } else if (a <= 8) {
      w.Put((1u << a) - 1, static_cast<int>(a));
      w.Put(v < 0 ? 1 : 0, 2);
    } else if (v >= -128 && v <= 127) {
      w.Put(0x3FE, 10);
      w.Put(static_cast<unsigned>(v) & 0xFF, 8);
    } else if (v >= -32768 && v <= 32767) {
      w.Put(0x3FF, 10);
      w.Put(static_cast<unsigned>(v) & 0xFFFF, 16);
    } else {
      throw std::runtime_error("a value the default table cannot code");
    }
  }
  return w.bytes;
}

// A Huffman table of a record's own (section 2): each code its prefix
// (bits in the order they are read, the first highest), its length with the
// bits of value after it, and its value, or the table it switches to.
struct Table {
  struct Code {
    int prefixBits = 0, totalBits = 0;
    unsigned bits = 0;
    long long value = 0;
    bool switches = false;
  };
  std::vector<Code> codes;
};

// The standard's default table as a table of a record's own, as carts that
// write section 2 in full give it.
inline Table DefaultTable() {
  Table t;
  t.codes.push_back({1, 1, 0, 0});
  for (int a = 1; a <= 8; ++a)
    for (int sign : {0, 1}) t.codes.push_back({a + 2, a + 2, ((1u << a) - 1) << 2 | static_cast<unsigned>(sign) << 0, sign ? -a : a});
  t.codes.push_back({10, 18, 0x3FE, 0});
  t.codes.push_back({10, 26, 0x3FF, 0});
  return t;
}

// Section 2 holding these tables: their number, then each table's number of
// codes and its codes, 9 bytes each, the prefix kept with its first bit
// lowest.
inline std::string TablesSection(const std::vector<Table>& tables) {
  std::string out = Le(tables.size(), 2);
  for (const Table& t : tables) {
    out += Le(t.codes.size(), 2);
    for (const Table::Code& c : t.codes) {
      unsigned reversed = 0;
      for (int b = 0; b < c.prefixBits; ++b) reversed |= (c.bits >> (c.prefixBits - 1 - b) & 1u) << b;
      out += static_cast<char>(c.prefixBits);
      out += static_cast<char>(c.totalBits);
      out += static_cast<char>(c.switches ? 0 : 1);
      out += Le(static_cast<std::uint64_t>(c.value), 2) + Le(reversed, 4);
    }
  }
  return out;
}

// Values coded with one table: a code of the value's own, else the
// narrowest whose bits after the prefix hold it.
inline std::string Encode(const Table& t, const std::vector<long long>& values) {
  BitWriter w;
  for (long long v : values) {
    const Table::Code* best = nullptr;
    for (const Table::Code& c : t.codes) {
      if (c.switches) continue;
      const int n = c.totalBits - c.prefixBits;
      if (n == 0 ? c.value == v : v >= -(1LL << (n - 1)) && v < (1LL << (n - 1)))
        if (!best || (n == 0) > (best->totalBits == best->prefixBits) ||
            ((n == 0) == (best->totalBits == best->prefixBits) && c.totalBits < best->totalBits))
          best = &c;
    }
    if (!best) throw std::runtime_error("a value the table cannot code");
    w.Put(best->bits, best->prefixBits);
    const int n = best->totalBits - best->prefixBits;
    if (n > 0) w.Put(static_cast<unsigned>(v) & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1), n);
  }
  return w.bytes;
}

// The first `order` values as they are, then first or second differences.
inline std::vector<long long> Differences(const std::vector<long long>& x, int order) {
  std::vector<long long> d = x;
  for (std::size_t i = static_cast<std::size_t>(order); i < x.size() && order > 0; ++i)
    d[i] = order == 1 ? x[i] - x[i - 1] : x[i] - 2 * x[i - 1] + x[i - 2];
  return d;
}

struct Lead {
  int code = 0;                  // in the standard's lead table
  std::vector<long long> values; // in the rhythm's units of amplitude
};

// Reference beat subtraction: the reference beat of each lead (in its own
// units) taken away around each QRS complex's fiducial sample.
struct Subtraction {
  std::vector<std::vector<long long>> beat;  // each lead's reference beat
  unsigned nanovolts = 5000;                 // its unit
  int fiducial = 1;                          // its fiducial sample, from 1
  std::vector<long long> complexes;          // fiducial sample numbers in the rhythm, from 1
  int before = 0, after = 0;                 // the zone around each, in samples
};

struct Coding {
  unsigned nanovolts = 5000, microseconds = 2000;
  bool huffman = true;
  int differences = 2;
  const Subtraction* subtraction = nullptr;
  const std::vector<Table>* tables = nullptr;  // the record's own; null: the default table
  int firstSample = 1;                         // the number section 3 gives the first sample
};

// Section 5 or 6: amplitude unit, sample interval, difference coding, a
// byte (bimodal compression in section 6), each lead's byte count, data.
inline std::string CodedSection(const std::vector<std::vector<long long>>& leads, const Coding& c, unsigned nanovolts) {
  std::string head = Le(nanovolts, 2) + Le(c.microseconds, 2) + static_cast<char>(c.differences) + '\0', data;
  for (const auto& v : leads) {
    std::vector<long long> d = Differences(v, c.differences);
    std::string bytes;
    if (c.huffman && c.tables) {
      bytes = Encode(c.tables->front(), d);
    } else if (c.huffman) {
      bytes = Huffman(d);
    } else {
      for (long long x : d) bytes += Le(static_cast<std::uint64_t>(x), 2);
    }
    head += Le(bytes.size(), 2);
    data += bytes;
  }
  return head + data;
}

// A record of these leads, all of one length, with section 1's fields.
inline Record Make(const std::vector<Lead>& leads, const Coding& c, const std::string& patient) {
  Record r;
  r.sections[1] = patient + Tag(255, "");
  if (c.huffman) r.sections[2] = c.tables ? TablesSection(*c.tables) : Le(19999, 2);
  const std::size_t n = leads.front().values.size();
  const long long from = c.firstSample - 1;  // what the numbers below are off by
  std::string defs = std::string(1, static_cast<char>(leads.size())) + static_cast<char>(leads.size() << 3 | 0x04 | (c.subtraction ? 1 : 0));
  for (const Lead& l : leads)
    defs += Le(static_cast<std::uint64_t>(1 + from), 4) + Le(static_cast<std::uint64_t>(static_cast<long long>(n) + from), 4) +
            static_cast<char>(l.code);
  r.sections[3] = defs;
  std::vector<std::vector<long long>> rhythm;
  for (const Lead& l : leads) rhythm.push_back(l.values);
  if (const Subtraction* s = c.subtraction) {
    const long long length = static_cast<long long>(s->beat.front().size());
    std::string qrs = Le(static_cast<std::uint64_t>(length * c.microseconds / 1000), 2) + Le(static_cast<unsigned>(s->fiducial), 2) +
                      Le(s->complexes.size(), 2);
    for (long long fc : s->complexes) {
      qrs += Le(0, 2) + Le(static_cast<std::uint64_t>(fc - s->before + from), 4) + Le(static_cast<std::uint64_t>(fc + from), 4) +
             Le(static_cast<std::uint64_t>(fc + s->after + from), 4);
      for (std::size_t i = 0; i < leads.size(); ++i)
        for (long long k = fc - s->before; k <= fc + s->after; ++k) {
          const long long b = s->beat[i][static_cast<std::size_t>(k - fc + s->fiducial - 1)] * s->nanovolts;
          if (b % c.nanovolts) throw std::runtime_error("a reference beat value the rhythm's unit cannot take away");
          rhythm[i][static_cast<std::size_t>(k - 1)] -= b / c.nanovolts;
        }
    }
    for (long long fc : s->complexes) qrs += Le(static_cast<std::uint64_t>(fc - s->before), 4) + Le(static_cast<std::uint64_t>(fc + s->after), 4);
    r.sections[4] = qrs;
    r.sections[5] = CodedSection(s->beat, c, s->nanovolts);
  }
  r.sections[6] = CodedSection(rhythm, c, c.nanovolts);
  return r;
}

}  // namespace scp
