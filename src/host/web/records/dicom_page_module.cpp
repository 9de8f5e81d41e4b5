// The page's velmor-dicom: the data set is parsed by the npm package
// dicom-parser (with pako for a deflated one), in dicom_reader.js, which
// answers for one element at a time; the record is made from what it
// answers by the desktop's own code (formats/dicom_waveform.h), so the
// page's strips, facts and refusals are the desktop's.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "formats/dicom_waveform.h"
#include "formats/fail.h"
#include "formats/record_module_export.h"

// dicom_reader.js's calls. An item is a handle (1 the data set); a text or a
// value is written into the caller's buffer, and its length answered, so
// that a caller whose buffer was too small can ask again.
EM_JS(int, DicomReaderClaims, (const char* path, char* out, int size),
      { return Module.velmorDicom.claims(path, out, size); });
EM_JS(int, DicomReaderParse, (const char* path, double bound, char* out, int size),
      { return Module.velmorDicom.parse(path, bound, out, size); });
EM_JS(void, DicomReaderTextsUtf8, (), { Module.velmorDicom.textsUtf8(); });
EM_JS(int, DicomReaderText, (int item, int group, int element, char* out, int size),
      { return Module.velmorDicom.text(item, group, element, out, size); });
EM_JS(int, DicomReaderNumber, (int item, int group, int element, int kind, double* out),
      { return Module.velmorDicom.number(item, group, element, kind, out); });
EM_JS(int, DicomReaderUnsigneds, (int item, int group, int element, std::uint32_t* out, int count),
      { return Module.velmorDicom.unsigneds(item, group, element, out, count); });
EM_JS(int, DicomReaderItems, (int item, int group, int element),
      { return Module.velmorDicom.items(item, group, element); });
EM_JS(int, DicomReaderItem, (int item, int group, int element, int index),
      { return Module.velmorDicom.item(item, group, element, index); });
EM_JS(double, DicomReaderLength, (int item, int group, int element),
      { return Module.velmorDicom.length(item, group, element); });
EM_JS(int, DicomReaderWords, (int item, int group, int element, std::int16_t* out, int count),
      { return Module.velmorDicom.words(item, group, element, out, count); });
EM_JS(void, DicomReaderRelease, (), { Module.velmorDicom.release(); });

namespace {

// A file the page holds in memory twice while it is parsed (its bytes and
// its samples) and whose samples the record keeps: beyond this it is
// refused before it is read.
constexpr long long kLargestFile = 256LL << 20;

// Asks fill for a text, again with room enough when the first buffer was
// too small; false when fill answers minus one (no such value).
template <typename Fill>
bool Answered(Fill fill, std::string& out) {
  std::vector<char> buffer(256);
  int n = fill(buffer.data(), static_cast<int>(buffer.size()));
  if (n < 0) return false;
  if (n > static_cast<int>(buffer.size())) {
    buffer.resize(static_cast<std::size_t>(n));
    n = fill(buffer.data(), n);
  }
  out.assign(buffer.data(), static_cast<std::size_t>(n));
  return true;
}

class PageItem final : public DicomItem {
 public:
  explicit PageItem(int handle) : handle_(handle) {}

  bool Text(DicomTag t, std::string& out) override {
    return Answered([&](char* b, int n) { return DicomReaderText(handle_, t.group, t.element, b, n); }, out);
  }
  bool Float64(DicomTag t, double& out) override { return Number(t, 0, out); }
  bool Uint16(DicomTag t, std::uint16_t& out) override {
    double v = 0;
    if (!Number(t, 1, v)) return false;
    out = static_cast<std::uint16_t>(v);
    return true;
  }
  bool Uint32(DicomTag t, std::uint32_t& out) override {
    double v = 0;
    if (!Number(t, 2, v)) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
  }
  bool Unsigneds(DicomTag t, std::vector<std::uint32_t>& out) override {
    const int n = DicomReaderUnsigneds(handle_, t.group, t.element, nullptr, 0);
    if (n < 0) return false;
    out.assign(static_cast<std::size_t>(n), 0);
    return n == 0 || DicomReaderUnsigneds(handle_, t.group, t.element, out.data(), n) == n;
  }
  bool Items(DicomTag t, std::size_t& count) override {
    const int n = DicomReaderItems(handle_, t.group, t.element);
    if (n < 0) return false;
    count = static_cast<std::size_t>(n);
    return true;
  }
  DicomItem* Item(DicomTag t, std::size_t i) override {
    auto& kept = kept_[{t.group, t.element, i}];
    if (!kept) {
      const int handle = DicomReaderItem(handle_, t.group, t.element, static_cast<int>(i));
      if (handle <= 0) return nullptr;
      kept = std::make_unique<PageItem>(handle);
    }
    return kept.get();
  }
  bool Length(DicomTag t, unsigned long& bytes) override {
    const double n = DicomReaderLength(handle_, t.group, t.element);
    if (n < 0) return false;
    bytes = static_cast<unsigned long>(n);
    return true;
  }
  bool Words(DicomTag t, std::span<std::int16_t> out) override {
    return DicomReaderWords(handle_, t.group, t.element, out.data(), static_cast<int>(out.size())) != 0;
  }

 private:
  bool Number(DicomTag t, int kind, double& out) {
    return DicomReaderNumber(handle_, t.group, t.element, kind, &out) != 0;
  }
  int handle_;
  std::map<std::tuple<std::uint16_t, std::uint16_t, std::size_t>, std::unique_ptr<PageItem>> kept_;
};

// A UID without the padding that makes its length even.
std::string Uid(std::string uid) {
  while (!uid.empty() && (uid.back() == ' ' || uid.back() == '\0')) uid.pop_back();
  return uid;
}

bool ClaimsPageDicom(const std::string& path) {
  std::string sop;
  return Answered([&](char* b, int n) { return DicomReaderClaims(path.c_str(), b, n); }, sop) &&
         IsDicomEcgClass(Uid(sop));
}

// The parser's handles are let go however the reading ends.
struct Released {
  ~Released() { DicomReaderRelease(); }
};

bool OpenPageDicom(const std::string& path, EcgRecord& record, std::string& error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return Fail(error, path + ": cannot be read");
  if (st.st_size > kLargestFile)
    return Fail(error, path + ": " + std::to_string(st.st_size >> 20) + " MB, more than the page reads of a DICOM file (" +
                           std::to_string(kLargestFile >> 20) + " MB)");
  const long long bound = DicomInflatedBound(st.st_size);
  Released released;
  char message[512] = {};
  const int root = DicomReaderParse(path.c_str(), static_cast<double>(bound), message, sizeof message);
  if (root == -1) return Fail(error, DicomInflatesTooFar(path, bound));
  if (root <= 0) return Fail(error, path + ": not a readable DICOM file (" + message + ")");
  PageItem ds(root);
  // The data set's class, else the file meta header's (which the parser
  // gives among the data set's elements).
  auto trimmed = [&](DicomTag tag) {
    std::string s;
    ds.Text(tag, s);
    return Uid(s);
  };
  std::string sop = trimmed(dicom_tag::kSopClassUid);
  if (sop.empty()) sop = trimmed({0x0002, 0x0002});
  if (!DicomWaveformRecord(
          ds, sop, DicomRecordName(path), [](void*) { DicomReaderTextsUtf8(); }, nullptr, record, error))
    return Fail(error, path + ": " + error);
  return true;
}

}  // namespace

extern "C" const void* velmor_dicom_module() {
  return &RecordModuleTable<ClaimsPageDicom, OpenPageDicom>::calls;
}
