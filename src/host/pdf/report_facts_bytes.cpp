// Each field as its bytes (both programs are built by one compiler for one
// machine), a text as its length and its bytes, an optional as a flag and
// its value; records by their field lists. One visitor writes, the other
// reads, over the same lists.
#include "host/pdf/report_facts_bytes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include "host/pdf/pdf_module_abi.h"

namespace {
// Lets both visitors recognise a std::array at compile time and walk its elements.
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

// Expands to a call on whatever is named v and value where the list is used, so functions using it
// must have both names in scope.
#define VELMOR_VISIT_FIELD(T, name, member) v(value.member);
// Comparing the type without its const lets one Fields serve the Writer, which passes const
// records, and the Reader, which fills them.
#define VELMOR_VISIT_RECORD(Type, FIELDS)                                       \
  template <class V, class R>                                                  \
    requires std::is_same_v<std::remove_const_t<R>, Type>                      \
  void Fields(V& v, R& value) {                                                \
    FIELDS(VELMOR_VISIT_FIELD, Type)                                           \
  }
VELMOR_VISIT_RECORD(HeaderField, VELMOR_HEADER_FIELD_FIELDS)
VELMOR_VISIT_RECORD(PatientHeader, VELMOR_PATIENT_HEADER_FIELDS)
VELMOR_VISIT_RECORD(ConfirmedHeader, VELMOR_PATIENT_HEADER_FIELDS)
VELMOR_VISIT_RECORD(CursorMark, VELMOR_CURSOR_MARK_FIELDS)
VELMOR_VISIT_RECORD(MarkPair, VELMOR_MARK_PAIR_FIELDS)
VELMOR_VISIT_RECORD(MeasuredValues, VELMOR_MEASURED_VALUES_FIELDS)
VELMOR_VISIT_RECORD(Measurement, VELMOR_MEASUREMENT_FIELDS)
VELMOR_VISIT_RECORD(LocalTime, VELMOR_LOCAL_TIME_FIELDS)
#undef VELMOR_VISIT_RECORD

struct Writer {
  std::string out;
  template <class T>
  void operator()(const T& x) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      out.append(reinterpret_cast<const char*>(&x), sizeof x);
    } else if constexpr (std::is_same_v<T, std::string>) {
      (*this)(static_cast<std::uint32_t>(x.size()));
      // The text follows its four-byte length, so "ECG" takes 4 + 3 = 7 bytes.
      out += x;
    } else if constexpr (IsArray<T>::value) {
      // No count is written: the array's type fixes it for the reader too.
      for (const auto& e : x) (*this)(e);
    } else if constexpr (std::is_same_v<T, std::optional<PatientHeader>>) {
      (*this)(x.has_value());
      if (x) (*this)(*x);
    } else {
      Fields(*this, x);
    }
  }
};

// Consumes the bytes from the front in the order the Writer laid them down. Failure is sticky:
// once ok is false, later Takes copy nothing, so callers can read on and check once at the end.
struct Reader {
  std::string_view in;
  bool ok = true;
  bool Take(void* to, std::size_t n) {
    if (!ok || in.size() < n) return ok = false;
    std::memcpy(to, in.data(), n);
    in.remove_prefix(n);
    return true;
  }
  template <class T>
  void operator()(T& x) {
    if constexpr (std::is_same_v<T, bool>) {
      // Read as a byte and compared with 0, since copying a value other than 0 or 1 straight into
      // a bool would be undefined.
      std::uint8_t b = 0;
      Take(&b, 1);
      x = b != 0;
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      Take(&x, sizeof x);
    } else if constexpr (std::is_same_v<T, std::string>) {
      std::uint32_t n = 0;
      // The length is checked against what remains before it is used: a length of 10 with 4 bytes
      // left fails without reading past the end.
      if (!Take(&n, sizeof n) || in.size() < n) {
        ok = false;
        return;
      }
      x.assign(in.data(), n);
      in.remove_prefix(n);
    } else if constexpr (IsArray<T>::value) {
      for (auto& e : x) (*this)(e);
    } else if constexpr (std::is_same_v<T, std::optional<PatientHeader>>) {
      // Starts false and stays false if the flag cannot be read, so a cut-off input adds no
      // header.
      bool has = false;
      (*this)(has);
      if (has) (*this)(x.emplace());
    } else {
      Fields(*this, x);
    }
  }
};

}  // namespace

std::string ReportFactsBytes(const PdfReportFacts& value) {
  // The order here, measurement, header, then the listed fields, is the format;
  // ReportFactsFromBytes must read in the same order.
  Writer v;
  v(value.m);
  v(value.header);
  VELMOR_PDF_REPORT_FIELDS(VELMOR_VISIT_FIELD, PdfReportFacts)
  return std::move(v.out);
}

// Succeeds only if no read ran short and no bytes are left over. On false, held may already be
// partly filled, so its contents should not be used.
bool ReportFactsFromBytes(std::string_view bytes, ReportFactsHeld& held) {
  Reader v{bytes};
  v(held.m);
  v(held.header);
  PdfReportFacts& value = held.facts;
  VELMOR_PDF_REPORT_FIELDS(VELMOR_VISIT_FIELD, PdfReportFacts)
  return v.ok && v.in.empty();
}
