#include "formats/aecg_document.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

#include "formats/fail.h"
#include "formats/record_bytes.h"

namespace {
// 16 Mi samples (64 MB): 12 leads of 45 minutes at 500 per second.
constexpr long long kMaxSamples = 1LL << 24;
constexpr std::string_view kLeadPrefix = "MDC_ECG_LEAD_";

struct Lead {
  std::string code, originUnit, scaleUnit;
  double origin = 0, scale = 0;
  bool haveScale = false;
  std::vector<float> digits;
  bool haveDigits = false;
};

// A region of interest's time: its kind's boundary (TIME_ABSOLUTE or
// TIME_RELATIVE) with its values as written.
struct Roi {
  std::string boundary, kind, low, lowUnit, high, highUnit, center, centerUnit;
  bool Given() const { return !kind.empty() && (!low.empty() || !high.empty() || !center.empty()); }
};

// An annotation being read: its code and value, its own time, and the time
// of the QRS wave it holds, where it holds one.
struct Annotation {
  std::size_t depth = 0;  // its element's place in the path
  long line = 0;
  std::string code, value;
  Roi own, qrs;
};

// A beat as written, its time made seconds once the series' start is known.
struct WrittenBeat {
  char label;
  Roi time;
  long line;
};

// What the walk through the document gathers.
struct Walk {
  std::vector<std::string> path;  // element names from the root
  std::string firstError;
  int series = 0, sequenceSets = 0;
  bool inRhythm = false;          // within the first series' first sequence set
  std::string timeCode, incrementUnit, headValue, headUnit, startValue, birthValue;
  double increment = 0;
  std::vector<Lead> leads;
  Lead current;
  bool inSequence = false;
  std::string name;
  bool inName = false;
  RecordFacts facts;
  long long samples = 0;
  std::vector<Annotation> annotations;  // those open, outermost first
  std::vector<WrittenBeat> beats;
  std::string beatsError;
};

std::string Attribute(xmlTextReaderPtr r, const char* name) {
  xmlChar* v = xmlTextReaderGetAttribute(r, reinterpret_cast<const xmlChar*>(name));
  if (!v) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

// strtod rather than from_chars, which the web page's C++ library lacks for
// floating point; the texts that pass are from_chars's: digits, a point, a
// minus sign and an exponent, no leading plus or space, nothing out of range.
// The program never changes the C locale, so "." holds.
bool Number(const std::string& s, double& out) {
  if (s.empty() || s[0] == '+' || s.find_first_not_of("0123456789.-+eE") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && errno != ERANGE && std::isfinite(out);
}

// Millivolts in one unit of a voltage; 0 for anything else.
double Millivolts(const std::string& unit) {
  if (unit == "mV") return 1;
  if (unit == "uV" || unit == "µV") return 1e-3;
  if (unit == "V") return 1e3;
  if (unit == "nV") return 1e-6;
  return 0;
}

// "yyyymmddhhmmss[.fff]", perhaps with a time zone after it.
bool Timestamp(const std::string& s, CivilTime& t, bool& hasTime) {
  auto num = [&](std::size_t at, std::size_t n, int& out) {
    if (s.size() < at + n) return false;
    auto [p, ec] = std::from_chars(s.data() + at, s.data() + at + n, out);
    return ec == std::errc() && p == s.data() + at + n;
  };
  if (!num(0, 4, t.year) || !num(4, 2, t.month) || !num(6, 2, t.day)) return false;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) return false;
  hasTime = num(8, 2, t.hour) && num(10, 2, t.minute);
  int sec = 0;
  if (hasTime && num(12, 2, sec)) t.second = sec;
  if (hasTime && s.size() > 15 && s[14] == '.') {
    std::size_t end = s.find_first_not_of("0123456789", 15);
    double frac = 0;
    if (Number("0" + s.substr(14, end == std::string::npos ? std::string::npos : end - 14), frac)) t.second += frac;
  }
  if (hasTime && (t.hour > 23 || t.minute > 59 || t.second >= 61)) return false;
  return true;
}

bool PathIs(const Walk& w, std::initializer_list<std::string_view> tail) {
  if (w.path.size() < tail.size()) return false;
  std::size_t i = w.path.size() - tail.size();
  for (std::string_view t : tail)
    if (w.path[i++] != t) return false;
  return true;
}

bool ParseDigits(const char* text, Lead& lead, Walk& w, std::string& error) {
  const char* p = text;
  while (true) {
    while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
    if (!*p) break;
    const char* end = p;
    while (*end && *end != ' ' && *end != '\n' && *end != '\r' && *end != '\t') ++end;
    long long v = 0;
    auto [q, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || q != end)
      return Fail(error, "lead " + lead.code + " holds \"" + std::string(p, std::min<std::size_t>(end - p, 20)) + "\" among its digits");
    if (++w.samples > kMaxSamples)
      return Fail(error, "more than " + std::to_string(kMaxSamples) + " samples: too large a document to import");
    lead.digits.push_back(static_cast<float>(v));
    p = end;
  }
  lead.haveDigits = true;
  return true;
}

void OnError(void* arg, xmlErrorPtr e) {
  auto* w = static_cast<Walk*>(arg);
  if (!w->firstError.empty() || !e || e->level < XML_ERR_ERROR) return;
  std::string m = e->message ? e->message : "malformed XML";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  w->firstError = "not well-formed XML at line " + std::to_string(e->line) + ": " + m;
}

// Within the rhythm series' own annotation sets (not those of a series
// derived from it, such as its median beats).
bool InAnnotations(const Walk& w) {
  return w.series == 1 && w.path.size() > 5 && w.path[2] == "series" && w.path[3] == "subjectOf" &&
         w.path[4] == "annotationSet";
}

void OnAnnotationStart(xmlTextReaderPtr r, Walk& w, const std::string& name) {
  if (name == "annotation") {
    Annotation a;
    a.depth = w.path.size() - 1;
    a.line = xmlGetLineNo(xmlTextReaderCurrentNode(r));
    w.annotations.push_back(std::move(a));
    return;
  }
  if (w.annotations.empty()) return;
  Annotation& a = w.annotations.back();
  const std::size_t d = a.depth, at = w.path.size() - 1;
  if (at == d + 1 && name == "code") a.code = Attribute(r, "code");
  if (at == d + 1 && name == "value") a.value = Attribute(r, "code");
  // support / supportingROI / component / boundary / (code | value / low, high, center)
  if (at < d + 5 || w.path[d + 1] != "support" || w.path[d + 2] != "supportingROI" || w.path[d + 4] != "boundary")
    return;
  Roi& roi = a.own;
  if (at == d + 5 && name == "code") roi.boundary = Attribute(r, "code");
  if (at == d + 6 && w.path[d + 5] == "value" && (roi.boundary == "TIME_ABSOLUTE" || roi.boundary == "TIME_RELATIVE")) {
    roi.kind = roi.boundary;
    if (name == "low") roi.low = Attribute(r, "value"), roi.lowUnit = Attribute(r, "unit");
    if (name == "high") roi.high = Attribute(r, "value"), roi.highUnit = Attribute(r, "unit");
    if (name == "center") roi.center = Attribute(r, "value"), roi.centerUnit = Attribute(r, "unit");
  }
}

// An annotation ends: a beat is kept with its time, which is that of its
// QRS wave where it holds one, else its own; a QRS wave gives its time to
// the beat it lies in.
void OnAnnotationEnd(Walk& w) {
  Annotation a = std::move(w.annotations.back());
  w.annotations.pop_back();
  const std::string& kind = a.value.empty() || (a.code != "MDC_ECG_BEAT" && a.code != "MDC_ECG_WAVC") ? a.code : a.value;
  if (const char label = MdcBeatMnemonic(kind)) {
    if (!a.qrs.Given() && !a.own.Given() && w.beatsError.empty())
      w.beatsError = "its beat annotation at line " + std::to_string(a.line) + " has no time";
    w.beats.push_back({label, a.qrs.Given() ? a.qrs : a.own, a.line});
  } else if (kind == "MDC_ECG_WAVC_QRSWAVE" && !w.annotations.empty() && !w.annotations.back().qrs.Given()) {
    w.annotations.back().qrs = a.own;
  }
}

bool OnStart(xmlTextReaderPtr r, Walk& w, std::string& error) {
  const std::string name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(r));
  if (w.path.empty()) {
    const xmlChar* ns = xmlTextReaderConstNamespaceUri(r);
    if (name != "AnnotatedECG" || !ns || std::string_view(reinterpret_cast<const char*>(ns)) != "urn:hl7-org:v3")
      return Fail(error, "XML, but not an HL7 aECG document (its root is <" + name + ">)");
  }
  w.path.push_back(name);
  if (w.path.size() == 3 && PathIs(w, {"AnnotatedECG", "component", "series"})) ++w.series;
  if (w.path.size() == 5 && w.series == 1 && PathIs(w, {"AnnotatedECG", "component", "series", "component", "sequenceSet"}))
    w.inRhythm = ++w.sequenceSets == 1;
  const bool rhythm = w.inRhythm && w.path.size() >= 7 && w.path[5] == "component" && w.path[6] == "sequence";
  if (rhythm && w.path.size() == 7) {
    w.current = Lead{};
    w.inSequence = true;
  } else if (rhythm && w.path.size() == 8 && name == "code") {
    w.current.code = Attribute(r, "code");
  } else if (rhythm && w.path.size() == 9 && w.path[7] == "value") {
    std::string unit = Attribute(r, "unit");
    double v = 0;
    bool ok = Number(Attribute(r, "value"), v);
    if (name == "head") w.headValue = Attribute(r, "value"), w.headUnit = unit;
    if (name == "increment" && ok) w.increment = v, w.incrementUnit = unit;
    if (name == "origin" && ok) w.current.origin = v, w.current.originUnit = unit;
    if (name == "scale" && ok) w.current.scale = v, w.current.scaleUnit = unit, w.current.haveScale = true;
  } else if (InAnnotations(w)) {
    OnAnnotationStart(r, w, name);
  } else if (PathIs(w, {"AnnotatedECG", "effectiveTime", "low"})) {
    w.startValue = Attribute(r, "value");
  } else if (PathIs(w, {"subject", "trialSubject", "id"})) {
    std::string ext = Attribute(r, "extension");
    if (!ext.empty()) w.facts.recordNumber = ext;
  } else if (PathIs(w, {"trialSubject", "subjectDemographicPerson", "administrativeGenderCode"})) {
    std::string code = Attribute(r, "code");
    w.facts.sex = code == "M" || code == "F" ? code : "";
  } else if (PathIs(w, {"trialSubject", "subjectDemographicPerson", "birthTime"})) {
    w.birthValue = Attribute(r, "value");
  } else if (PathIs(w, {"trialSubject", "subjectDemographicPerson", "name"})) {
    w.inName = true;
  }
  return true;
}

bool OnEnd(Walk& w, std::string& error) {
  if (w.inSequence && w.path.size() == 7) {
    w.inSequence = false;
    Lead& l = w.current;
    if (l.code.rfind("TIME_", 0) == 0) {
      w.timeCode = l.code;
    } else if (l.haveDigits) {
      if (!l.haveScale || l.scale == 0) return Fail(error, "lead " + l.code + " has no scale");
      const double o = Millivolts(l.originUnit.empty() ? l.scaleUnit : l.originUnit), g = Millivolts(l.scaleUnit);
      if (g == 0 || o == 0) return Fail(error, "lead " + l.code + " is in " + l.scaleUnit + ", not a voltage");
      const double origin = l.origin * o, scale = l.scale * g;
      if (!(std::fabs(scale) > 1e-12 && std::fabs(scale) < 1e6 && std::fabs(origin) < 1e9))
        return Fail(error, "lead " + l.code + " has a scale or origin that cannot be represented");
      for (float& d : l.digits) d = static_cast<float>(origin + scale * d);
      w.leads.push_back(std::move(l));
    }
  }
  if (!w.annotations.empty() && w.annotations.back().depth == w.path.size() - 1) OnAnnotationEnd(w);
  if (w.inName && PathIs(w, {"subjectDemographicPerson", "name"})) w.inName = false;
  if (w.path.size() == 5 && w.inRhythm) w.inRhythm = false;
  w.path.pop_back();
  return true;
}

bool OnText(xmlTextReaderPtr r, Walk& w, std::string& error) {
  const char* text = reinterpret_cast<const char*>(xmlTextReaderConstValue(r));
  if (!text) return true;
  if (w.inSequence && w.path.size() == 9 && w.path[7] == "value" && w.path[8] == "digits")
    return ParseDigits(text, w.current, w, error);
  if (w.inName) {
    std::string t = text;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
    std::size_t i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    if (i < t.size()) w.name += (w.name.empty() ? "" : " ") + t.substr(i);
  }
  return true;
}

// Seconds in a relative time of unit s or ms (none is taken as seconds).
bool RelativeSeconds(const std::string& value, const std::string& unit, double& out) {
  const double per = unit == "ms" ? 1e-3 : unit == "s" || unit.empty() ? 1 : unit == "us" ? 1e-6 : 0;
  return per != 0 && Number(value, out) && (out *= per, true);
}

// A timestamp as whole days from a fixed day and seconds into its day,
// kept apart so that a difference of two keeps its milliseconds.
struct DayTime {
  long days = 0;
  double seconds = 0;
  double SecondsSince(const DayTime& from) const { return (days - from.days) * 86400.0 + (seconds - from.seconds); }
};

bool AbsoluteTime(const std::string& value, DayTime& out) {
  CivilTime t;
  bool hasTime = false;
  if (!Timestamp(value, t, hasTime)) return false;
  // Days from 1 March of year 0 (a proleptic Gregorian count).
  const int y = t.year - (t.month <= 2), era = y / 400, yoe = y - era * 400;
  const int doy = (153 * (t.month + (t.month > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
  out.days = era * 146097L + yoe * 365L + yoe / 4 - yoe / 100 + doy;
  out.seconds = t.hour * 3600.0 + t.minute * 60.0 + t.second;
  return true;
}

// The beats' times from the series' start, in time order; the first beat
// whose time cannot be read, or lies before the series, makes them all
// unreadable, as a damaged annotation file does.
void ResolveBeats(const Walk& w, double rate, AecgDocument& out) {
  out.hasBeats = !w.beats.empty();
  out.beatsError = w.beatsError;
  if (!out.beatsError.empty()) return;
  double relativeStart = 0;
  DayTime absoluteStart;
  const bool relative = w.timeCode == "TIME_RELATIVE";
  if (relative && !w.headValue.empty() && !RelativeSeconds(w.headValue, w.headUnit, relativeStart)) relativeStart = 0;
  const bool absolute = AbsoluteTime(w.headValue, absoluteStart) || AbsoluteTime(w.startValue, absoluteStart);
  const double length = out.samples.empty() ? 0 : static_cast<double>(out.samples[0].size()) / rate;
  for (const WrittenBeat& b : w.beats) {
    const std::string where = "its beat annotation at line " + std::to_string(b.line);
    // One time of the region: its centre, else the middle of its ends.
    auto at = [&](const std::string& value, const std::string& unit, double& t) {
      if (value.empty()) return false;
      if (b.time.kind == "TIME_RELATIVE") return RelativeSeconds(value, unit, t) && (t -= relativeStart, true);
      DayTime when;
      return absolute && AbsoluteTime(value, when) && (t = when.SecondsSince(absoluteStart), true);
    };
    double t = 0, low = 0, high = 0;
    const bool hasLow = at(b.time.low, b.time.lowUnit, low), hasHigh = at(b.time.high, b.time.highUnit, high);
    if (at(b.time.center, b.time.centerUnit, t)) {
    } else if (hasLow || hasHigh) {
      t = hasLow && hasHigh ? (low + high) / 2 : hasLow ? low : high;
    } else {
      out.beatsError = where + (b.time.kind == "TIME_ABSOLUTE" && !absolute
                                    ? " gives a time of day, and the series gives no start"
                                    : " has a time that is not one");
      break;
    }
    // Half a sample's rounding either way is the series' own.
    if (t < -0.5 / rate || t > length + 0.5 / rate) {
      out.beatsError = where + " lies outside the rhythm series";
      break;
    }
    out.beats.push_back({std::clamp(t, 0.0, length), b.label});
  }
  if (!out.beatsError.empty()) return out.beats.clear();
  PutInTimeOrder(out.beats);
}

bool ReadDocument(xmlTextReaderPtr r, AecgDocument& out, std::string& error) {
  if (!r) return Fail(error, "cannot be read");
  std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> owner(r, xmlFreeTextReader);
  struct Walk w;
  // libxml2 would print its complaints on stderr; the first one becomes
  // the cause instead.
  xmlTextReaderSetStructuredErrorHandler(r, OnError, &w);
  int ret;
  while ((ret = xmlTextReaderRead(r)) == 1) {
    bool ok = true;
    switch (xmlTextReaderNodeType(r)) {
      case XML_READER_TYPE_DOCUMENT_TYPE:
        // No aECG carries one; refusing it keeps entity expansion out.
        return Fail(error, "holds a document type declaration, which an aECG document never has");
      case XML_READER_TYPE_ELEMENT:
        ok = OnStart(r, w, error) && (!xmlTextReaderIsEmptyElement(r) || OnEnd(w, error));
        break;
      case XML_READER_TYPE_END_ELEMENT:
        ok = !w.path.empty() && OnEnd(w, error);
        break;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
        ok = OnText(r, w, error);
        break;
      default:
        break;
    }
    if (!ok) return false;
  }
  if (ret < 0 || !w.firstError.empty()) return Fail(error, w.firstError.empty() ? "not well-formed XML" : w.firstError);
  if (w.series == 0 || w.leads.empty()) return Fail(error, "an aECG document without a rhythm waveform");
  double seconds = w.incrementUnit == "ms" ? w.increment / 1000 : w.incrementUnit == "s" || w.incrementUnit.empty() ? w.increment : 0;
  if (!(seconds > 1e-6 && seconds <= 1)) return Fail(error, "its time sequence has no valid increment");
  double rate = 1 / seconds;
  // The increment is written with a few digits (0.00277778 s for 360 per
  // second): a rate that close to a whole number is that number.
  if (std::fabs(rate - std::round(rate)) < rate * 1e-5) rate = std::round(rate);

  out = AecgDocument{};
  for (Lead& l : w.leads) {
    EcgSignal s;
    s.label = l.code.rfind(kLeadPrefix, 0) == 0 ? l.code.substr(kLeadPrefix.size()) : l.code;
    s.rate = rate;
    s.length = static_cast<long long>(l.digits.size());
    s.unit = "mV";
    out.signals.push_back(s);
    out.samples.push_back(std::move(l.digits));
  }
  out.facts = w.facts;
  out.facts.name = w.name;
  ResolveBeats(w, rate, out);
  CivilTime start, birth;
  bool hasTime = false, birthTime = false;
  if (Timestamp(w.headValue, start, hasTime) || Timestamp(w.startValue, start, hasTime)) {
    out.facts.start = start;
    out.facts.startHasDate = true;
    if (Timestamp(w.birthValue, birth, birthTime)) out.facts.age = AgeInYears(birth, start);
  }
  return true;
}

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

// libxml2 checks each attribute of a start tag against all before it, so a
// tag with n attributes costs n * n: 160,000 of them in a 2 MB file take
// half a minute. The bytes are looked at on their way to the parser, and
// reading stops at a tag with more attributes than any aECG element has,
// before the parser meets it. The look is a small tokenizer that counts
// the "=" between a start tag's name and its end outside quoted values,
// passing over comments, CDATA, processing instructions and declarations;
// in UTF-16 it looks at whole code units.
constexpr int kMaxAttributes = 256;

class AttributeGuard {
 public:
  bool tooMany = false;

  // False once a tag has gone past the limit.
  bool Look(const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n && !tooMany; ++i) {
      if (seen_ < 2) head_[seen_] = p[i];
      if (++seen_ == 2) little_ = head_[0] == 0xFF && head_[1] == 0xFE, big_ = head_[0] == 0xFE && head_[1] == 0xFF;
      if (seen_ <= 2 && (little_ || big_)) continue;
      if (!little_ && !big_) {
        Feed(p[i]);
        continue;
      }
      // A code unit whole once both its bytes are here.
      if (!half_) {
        first_ = p[i];
        half_ = true;
        continue;
      }
      half_ = false;
      const unsigned unit = little_ ? first_ | p[i] << 8 : first_ << 8 | p[i];
      Feed(unit < 0x80 ? static_cast<unsigned char>(unit) : 0x80);
    }
    return !tooMany;
  }

 private:
  enum State { kText, kOpen, kBang, kBangDash, kComment, kCdata, kPi, kDecl, kDeclQuote, kTag, kTagQuote, kEndTag };
  void Feed(unsigned char c) {
    switch (state_) {
      case kText: if (c == '<') state_ = kOpen; break;
      case kOpen:
        state_ = c == '!' ? kBang : c == '?' ? kPi : c == '/' ? kEndTag : kTag;
        attributes_ = 0;
        run_ = 0;
        if (state_ == kTag && c == '>') state_ = kText;
        break;
      case kBang: state_ = c == '-' ? kBangDash : c == '[' ? kCdata : c == '>' ? kText : kDecl; break;
      case kBangDash: state_ = c == '-' ? kComment : kDecl; break;
      case kComment:  // ends at "-->"
        if (c == '>' && run_ >= 2) state_ = kText;
        run_ = c == '-' ? run_ + 1 : 0;
        break;
      case kCdata:  // ends at "]]>"
        if (c == '>' && run_ >= 2) state_ = kText;
        run_ = c == ']' ? run_ + 1 : 0;
        break;
      case kPi:
        if (c == '>' && run_ == 1) state_ = kText;
        run_ = c == '?';
        break;
      case kDecl:
        if (c == '"' || c == '\'') quote_ = c, state_ = kDeclQuote;
        if (c == '>') state_ = kText;
        break;
      case kDeclQuote: if (c == quote_) state_ = kDecl; break;
      case kTag:
        if (c == '"' || c == '\'') quote_ = c, state_ = kTagQuote;
        if (c == '>') state_ = kText;
        if (c == '=' && ++attributes_ > kMaxAttributes) tooMany = true;
        break;
      case kTagQuote: if (c == quote_) state_ = kTag; break;
      case kEndTag: if (c == '>') state_ = kText; break;
    }
  }

  State state_ = kText;
  int attributes_ = 0, run_ = 0;
  unsigned char quote_ = 0, head_[2] = {}, first_ = 0;
  std::size_t seen_ = 0;
  bool little_ = false, big_ = false, half_ = false;
};

// Where the parser's bytes come from: a file or memory, through the guard.
struct GuardedInput {
  int fd = -1;
  std::string_view memory;
  AttributeGuard guard;
};

int ReadGuarded(void* context, char* buffer, int size) {
  auto* in = static_cast<GuardedInput*>(context);
  if (size <= 0) return 0;
  long long got = 0;
  if (in->fd >= 0) {
    do got = read(in->fd, buffer, static_cast<std::size_t>(size));
    while (got < 0 && errno == EINTR);
    if (got < 0) return -1;
  } else {
    got = static_cast<long long>(std::min(in->memory.size(), static_cast<std::size_t>(size)));
    std::memcpy(buffer, in->memory.data(), static_cast<std::size_t>(got));
    in->memory.remove_prefix(static_cast<std::size_t>(got));
  }
  if (!in->guard.Look(reinterpret_cast<const unsigned char*>(buffer), static_cast<std::size_t>(got))) return -1;
  return static_cast<int>(got);
}

bool ReadGuardedDocument(GuardedInput& in, AecgDocument& out, std::string& error) {
  const bool ok = ReadDocument(xmlReaderForIO(ReadGuarded, nullptr, &in, nullptr, nullptr, kParseOptions), out, error);
  if (in.guard.tooMany)
    return Fail(error, "an element with more than " + std::to_string(kMaxAttributes) +
                           " attributes, which no aECG document has");
  return ok;
}
}  // namespace

bool IsAecgRoot(std::string_view head) {
  // Most XML files never name the element: they cost no parser.
  std::string store;
  if (AecgAsciiView(head, store).find("AnnotatedECG") == std::string_view::npos ||
      head.size() > static_cast<std::size_t>(INT32_MAX))
    return false;
  // A UTF-16 head cut at an odd byte would end in half a character.
  if (Utf16WithMark(head)) head.remove_suffix(head.size() % 2);
  std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> r(
      xmlReaderForMemory(head.data(), static_cast<int>(head.size()), nullptr, nullptr, kParseOptions), xmlFreeTextReader);
  if (!r) return false;
  // Complaints would reach stderr, and a head cut short ends in one: only
  // the nodes before the root element count.
  xmlTextReaderSetStructuredErrorHandler(r.get(), [](void*, xmlErrorPtr) {}, nullptr);
  while (xmlTextReaderRead(r.get()) == 1) {
    switch (xmlTextReaderNodeType(r.get())) {
      case XML_READER_TYPE_ELEMENT: {
        const xmlChar* name = xmlTextReaderConstLocalName(r.get());
        const xmlChar* ns = xmlTextReaderConstNamespaceUri(r.get());
        return name && ns && std::string_view(reinterpret_cast<const char*>(name)) == "AnnotatedECG" &&
               std::string_view(reinterpret_cast<const char*>(ns)) == "urn:hl7-org:v3";
      }
      case XML_READER_TYPE_DOCUMENT_TYPE:
        return false;  // refused by the reader, so no record
      default:
        break;  // the declaration, comments, processing instructions, space
    }
  }
  return false;
}

bool ParseAecg(std::string_view xml, AecgDocument& out, std::string& error) {
  GuardedInput in;
  in.memory = xml;
  return ReadGuardedDocument(in, out, error);
}

bool ReadAecgFile(const std::string& path, AecgDocument& out, std::string& error) {
  auto file = OpenForReading(path, error);
  if (!file) return false;
  GuardedInput in;
  in.fd = file->fd;
  if (!ReadGuardedDocument(in, out, error)) return Fail(error, path + ": " + error);
  return true;
}
