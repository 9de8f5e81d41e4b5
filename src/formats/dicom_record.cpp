// DICOM waveform ECGs through DCMTK: the data set is parsed and its strings
// made UTF-8 by the library; what it holds is made into a record by
// dicom_waveform.cpp, which the page's parser feeds too. The velmor-dicom
// module (formats/record_module.h).
#include <dcmtk/config/osconfig.h>  // must come first
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "formats/dicom_waveform.h"
#include "formats/fail.h"
#include "formats/record_bytes.h"
#include "formats/record_module_export.h"
#include "modules/program_module.h"

namespace {

DcmTagKey Key(DicomTag tag) { return {tag.group, tag.element}; }

// An item of DCMTK's data set, as the waveform's reading asks for it.
class DcmtkItem final : public DicomItem {
 public:
  explicit DcmtkItem(DcmItem& item) : item_(item) {}

  // Several values arrive as one string joined by backslashes; out changes only on success.
  bool Text(DicomTag tag, std::string& out) override {
    OFString s;
    if (item_.findAndGetOFStringArray(Key(tag), s).bad()) return false;
    out.assign(s.c_str(), s.length());
    return true;
  }
  bool Float64(DicomTag tag, double& out) override {
    ::Float64 v = 0;
    if (item_.findAndGetFloat64(Key(tag), v).bad()) return false;
    out = v;
    return true;
  }
  bool Uint16(DicomTag tag, std::uint16_t& out) override {
    ::Uint16 v = 0;
    if (item_.findAndGetUint16(Key(tag), v).bad()) return false;
    out = v;
    return true;
  }
  bool Uint32(DicomTag tag, std::uint32_t& out) override {
    ::Uint32 v = 0;
    if (item_.findAndGetUint32(Key(tag), v).bad()) return false;
    out = v;
    return true;
  }
  bool Unsigneds(DicomTag tag, std::vector<std::uint32_t>& out) override {
    DcmElement* el = nullptr;
    if (item_.findAndGetElement(Key(tag), el).bad() || !el) return false;
    out.clear();
    // An element that is present but empty succeeds with an empty list, which tells it from a
    // missing one. Each value is asked for as 32 bits first, then as 16; one that is neither fails
    // the call, with out holding the values before it.
    for (unsigned long i = 0, n = el->getVM(); i < n && el->getLength() > 0; ++i) {
      ::Uint32 wide = 0;
      ::Uint16 narrow = 0;
      if (el->getUint32(wide, i).good()) out.push_back(wide);
      else if (el->getUint16(narrow, i).good()) out.push_back(narrow);
      else return false;
    }
    return true;
  }
  bool Items(DicomTag tag, std::size_t& count) override {
    DcmSequenceOfItems* seq = nullptr;
    if (item_.findAndGetSequence(Key(tag), seq).bad() || !seq) return false;
    count = seq->card();
    return true;
  }
  DicomItem* Item(DicomTag tag, std::size_t i) override {
    DcmSequenceOfItems* seq = nullptr;
    if (item_.findAndGetSequence(Key(tag), seq).bad() || !seq) return nullptr;
    DcmItem* item = seq->getItem(static_cast<unsigned long>(i));
    if (!item) return nullptr;
    // A nested item is wrapped once and kept under its tag and index, so asking again gives the
    // same pointer, valid as long as this object lives.
    auto& kept = kept_[{tag.group, tag.element, i}];
    if (!kept) kept = std::make_unique<DcmtkItem>(*item);
    return kept.get();
  }
  bool Length(DicomTag tag, unsigned long& bytes) override {
    DcmElement* el = nullptr;
    if (item_.findAndGetElement(Key(tag), el).bad() || !el) return false;
    bytes = el->getLength();
    return true;
  }
  bool Words(DicomTag tag, std::span<std::int16_t> out) override {
    DcmElement* el = nullptr;
    // The length must match exactly, two bytes a sample, because both copies below read out.size()
    // * 2 bytes without a further check.
    if (item_.findAndGetElement(Key(tag), el).bad() || !el || el->getLength() != out.size() * 2) return false;
    ::Uint16* words = nullptr;
    ::Uint8* octets = nullptr;
    if (el->getUint16Array(words).good() && words) {
      std::memcpy(out.data(), words, out.size() * 2);
    } else if (el->getUint8Array(octets).good() && octets) {
      // Samples stored as bytes are joined low byte first, whatever the host's order: 0xFE, 0xFF
      // becomes 0xFFFE, which is -2.
      for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(octets[2 * i] | octets[2 * i + 1] << 8));
    } else {
      return false;
    }
    return true;
  }

 private:
  // Not owned: the data set must outlive this wrapper and the nested ones it keeps.
  DcmItem& item_;
  std::map<std::tuple<std::uint16_t, std::uint16_t, std::size_t>, std::unique_ptr<DcmtkItem>> kept_;
};

bool IsEcgClass(const std::string& sop) { return IsDicomEcgClass(sop); }

// Empty when the element is missing. DICOM pads values to an even length, UIDs with a zero byte
// and other text with spaces, so padding is stripped here and callers can compare the result
// exactly.
std::string Text(DcmItem& item, const DcmTagKey& tag) {
  OFString s;
  if (item.findAndGetOFStringArray(tag, s).bad()) return {};
  std::string t(s.c_str(), s.length());
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  return t.substr(i);
}

bool FromFileFormat(DcmFileFormat& file, const std::string& name, EcgRecord& record, std::string& error) {
  DcmDataset& ds = *file.getDataset();
  std::string sop = Text(ds, DCM_SOPClassUID);
  // The class in the file meta group is consulted only when the data set itself names none.
  if (DcmItem* meta = file.getMetaInfo(); sop.empty() && meta) sop = Text(*meta, DCM_MediaStorageSOPClassUID);
  DcmtkItem item(ds);
  // The UTF-8 conversion goes along as a callback with the data set as an untyped pointer, so the
  // shared waveform code can ask for it without knowing a DCMTK type.
  return DicomWaveformRecord(
      item, sop, name, [](void* ds) { static_cast<DcmDataset*>(ds)->convertToUTF8(); }, &ds, record, error);
}

// Switches off DCMTK's logging for the whole process. Both entry points call it first, since
// either may be the first to use the library.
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

// Where the data set begins: after the preamble, "DICM" and the file meta
// group (always explicit VR little endian); 0 when the file has none.
long long DataSetStart(const OpenFile& file) {
  std::uint8_t head[132];
  if (!ReadAt(file, 0, head) || std::memcmp(head + 128, "DICM", 4) != 0) return 0;
  long long at = 132;
  // Each turn moves at forward by at least 8 bytes, so the walk ends at the first element outside
  // group 2 or at the end of the file, where the read fails.
  for (;;) {
    std::uint8_t e[12];
    if (!ReadAt(file, at, std::span(e, 8)) || LeUnsigned(e, 2) != 0x0002) return at;
    const std::string_view vr(reinterpret_cast<const char*>(e + 4), 2);
    // In explicit VR these types have two reserved bytes and then a 4-byte length at offset 8, a
    // 12-byte header in all. The others have a 2-byte length at offset 6 and an 8-byte header: a
    // UL element with 4 bytes of value at 132 puts the next one at 144.
    const bool longForm = vr == "OB" || vr == "OW" || vr == "OF" || vr == "SQ" || vr == "UT" || vr == "UN";
    if (longForm) {
      if (!ReadAt(file, at + 8, std::span(e + 8, 4))) return at;
      at += 12 + static_cast<long long>(LeUnsigned(e + 8, 4));
    } else {
      at += 8 + static_cast<long long>(LeUnsigned(e + 6, 2));
    }
  }
}

// Inflates the data set once just to count its bytes, before DCMTK is asked to load it and hold
// the result in memory. The bound is derived from the file's size on disk. True means only that
// the bound was not passed, not that the stream is whole.
bool InflatesWithinBound(const std::string& path, std::string& error) {
  auto file = OpenForReading(path, error);
  if (!file) return false;
  const long long start = DataSetStart(*file);
  const long long bound = DicomInflatedBound(file->size);
  z_stream z{};
  // Negative window bits select raw deflate, without a zlib header or checksum, which is how DICOM
  // stores a deflated data set.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return Fail(error, path + ": cannot inflate its data set");
  std::vector<std::uint8_t> in(1 << 16), out(1 << 16);
  long long at = start, inflated = 0;
  int rc = Z_OK;
  // Stops at the stream's end, at an error, or once the count passes the bound, which it can
  // overshoot by no more than one 64 KB output buffer.
  while (rc == Z_OK && inflated <= bound) {
    if (z.avail_in == 0) {
      const long long n = std::min<long long>(static_cast<long long>(in.size()), file->size - at);
      if (n <= 0 || !ReadAt(*file, at, std::span(in.data(), static_cast<std::size_t>(n)))) break;
      at += n;
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(n);
    }
    // The same buffer is overwritten each turn, so memory stays constant however far the data
    // expands.
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
    inflated += static_cast<long long>(out.size() - z.avail_out);
  }
  inflateEnd(&z);
  // A stream that ends early or is damaged is the library's to refuse.
  if (inflated > bound)
    return Fail(error, DicomInflatesTooFar(path, bound));
  return true;
}

bool OpenDicomFile(const std::string& path, EcgRecord& record, std::string& error) {
  Quiet();
  {
    // The meta group is read on its own first, because the transfer syntax decides whether the
    // counting pass must come before the full load. A meta group that cannot be read is no failure
    // here: the load below gives the verdict.
    DcmMetaInfo meta;
    if (meta.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, 256).good() &&
        Text(meta, DCM_TransferSyntaxUID) == UID_DeflatedExplicitVRLittleEndianTransferSyntax &&
        !InflatesWithinBound(path, error))
      return false;
  }
  // The parsed file lives only until this function returns, so the record must not keep pointers
  // into it.
  DcmFileFormat file;
  // Read from the file, the parser checks every length against the bytes
  // left, so a hostile length is refused before anything is allocated for it.
  OFCondition c = file.loadFile(path.c_str());
  if (c.bad()) return Fail(error, path + ": not a readable DICOM file (" + c.text() + ")");
  // The new message is put together before Fail is entered, so error can be both its source and
  // its destination.
  if (!FromFileFormat(file, DicomRecordName(path), record, error)) return Fail(error, path + ": " + error);
  return true;
}
}  // namespace

VELMOR_MODULE_TABLE((RecordModuleTable<ClaimsDicomFile, OpenDicomFile>::calls))
