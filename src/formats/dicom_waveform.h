// What a DICOM waveform ECG says, made into a record: the waveform module
// (each multiplex group's channels, their calibration and samples) and the
// patient and acquisition fields the patient form asks for. The data set
// itself is parsed elsewhere, behind DicomItem: by DCMTK on the desktop
// (dicom_record.cpp), by the page's JavaScript parser in the browser
// (host/web/records/dicom_page_module.cpp). Both give the same element
// values, so both make the same record and refuse a file in the same words.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/ecg_record.h"

struct DicomTag {
  std::uint16_t group, element;
};

// The elements read, by their DICOM keywords.
namespace dicom_tag {
constexpr DicomTag kSpecificCharacterSet{0x0008, 0x0005};
constexpr DicomTag kSopClassUid{0x0008, 0x0016};
constexpr DicomTag kStudyDate{0x0008, 0x0020};
constexpr DicomTag kAcquisitionDate{0x0008, 0x0022};
constexpr DicomTag kContentDate{0x0008, 0x0023};
constexpr DicomTag kAcquisitionDateTime{0x0008, 0x002a};
constexpr DicomTag kStudyTime{0x0008, 0x0030};
constexpr DicomTag kAcquisitionTime{0x0008, 0x0032};
constexpr DicomTag kContentTime{0x0008, 0x0033};
constexpr DicomTag kAccessionNumber{0x0008, 0x0050};
constexpr DicomTag kCodeValue{0x0008, 0x0100};
constexpr DicomTag kCodeMeaning{0x0008, 0x0104};
constexpr DicomTag kPerformingPhysicianName{0x0008, 0x1050};
constexpr DicomTag kOperatorsName{0x0008, 0x1070};
constexpr DicomTag kPatientName{0x0010, 0x0010};
constexpr DicomTag kPatientId{0x0010, 0x0020};
constexpr DicomTag kPatientBirthDate{0x0010, 0x0030};
constexpr DicomTag kPatientSex{0x0010, 0x0040};
constexpr DicomTag kPatientAge{0x0010, 0x1010};
constexpr DicomTag kCodingSchemeDesignator{0x0008, 0x0102};
constexpr DicomTag kReferencedWaveformChannels{0x0040, 0xa0b0};
constexpr DicomTag kTemporalRangeType{0x0040, 0xa130};
constexpr DicomTag kReferencedSamplePositions{0x0040, 0xa132};
constexpr DicomTag kReferencedTimeOffsets{0x0040, 0xa138};
constexpr DicomTag kConceptNameCodeSequence{0x0040, 0xa043};
constexpr DicomTag kConceptCodeSequence{0x0040, 0xa168};
constexpr DicomTag kWaveformAnnotationSequence{0x0040, 0xb020};
constexpr DicomTag kWaveformOriginality{0x003a, 0x0004};
constexpr DicomTag kNumberOfWaveformChannels{0x003a, 0x0005};
constexpr DicomTag kNumberOfWaveformSamples{0x003a, 0x0010};
constexpr DicomTag kSamplingFrequency{0x003a, 0x001a};
constexpr DicomTag kMultiplexGroupLabel{0x003a, 0x0020};
constexpr DicomTag kChannelDefinitionSequence{0x003a, 0x0200};
constexpr DicomTag kChannelSourceSequence{0x003a, 0x0208};
constexpr DicomTag kChannelSensitivity{0x003a, 0x0210};
constexpr DicomTag kChannelSensitivityUnitsSequence{0x003a, 0x0211};
constexpr DicomTag kChannelSensitivityCorrectionFactor{0x003a, 0x0212};
constexpr DicomTag kChannelBaseline{0x003a, 0x0213};
constexpr DicomTag kChannelLabel{0x003a, 0x0203};
constexpr DicomTag kWaveformSequence{0x5400, 0x0100};
constexpr DicomTag kWaveformBitsAllocated{0x5400, 0x1004};
constexpr DicomTag kWaveformSampleInterpretation{0x5400, 0x1006};
constexpr DicomTag kWaveformPaddingValue{0x5400, 0x100a};
constexpr DicomTag kWaveformData{0x5400, 0x1010};
}  // namespace dicom_tag

// An item of a parsed data set (the data set itself, or an item of one of
// its sequences), asked for one element at a time. Each call says whether
// the element is there with a value of the kind asked for.
class DicomItem {
 public:
  virtual ~DicomItem() = default;
  // Every value of a text element, as its bytes (after the data set's texts
  // were made UTF-8), values apart by "\".
  virtual bool Text(DicomTag tag, std::string& out) = 0;
  // The first value of a number (a decimal string is read as a number).
  virtual bool Float64(DicomTag tag, double& out) = 0;
  virtual bool Uint16(DicomTag tag, std::uint16_t& out) = 0;
  virtual bool Uint32(DicomTag tag, std::uint32_t& out) = 0;
  // Every value of an unsigned number (US or UL).
  virtual bool Unsigneds(DicomTag tag, std::vector<std::uint32_t>& out) = 0;
  // A sequence's number of items (false when there is no sequence), and its
  // item i, kept by this item.
  virtual bool Items(DicomTag tag, std::size_t& count) = 0;
  virtual DicomItem* Item(DicomTag tag, std::size_t i) = 0;
  // The length in bytes of a binary element's value.
  virtual bool Length(DicomTag tag, unsigned long& bytes) = 0;
  // Its value as 16-bit samples in the host's order, whether held as words
  // or as little-endian pairs of bytes; false when it cannot be read.
  virtual bool Words(DicomTag tag, std::span<std::int16_t> out) = 0;
};

// The storage classes of ECG waveforms (12-lead, general, ambulatory).
bool IsDicomEcgClass(const std::string& sopClass);

// The record a data set holds, with the beat labels of its waveform
// annotations (a beat's code as the ECG nomenclature numbers it, at a
// sample position or a time offset in a group of the original recording);
// a damaged beat annotation leaves it without labels, said in one line when
// they are asked for. sopClass is its SOP class (the data set's,
// else the file meta header's). Errors are one line without the file's
// name. The data set's texts are made UTF-8 by makeTextsUtf8 once its class
// is known to be an ECG's.
bool DicomWaveformRecord(DicomItem& dataSet, const std::string& sopClass, const std::string& name,
                         void (*makeTextsUtf8)(void* context), void* context, EcgRecord& record,
                         std::string& error);

// A deflated data set is inflated whole by a parser as it is read, with no
// bound: a 400 KB file can hold a private element that inflates to 400 MB
// of zeros. Before the parser reads it, the stream is inflated once,
// counted and thrown away, and refused beyond what a waveform can take: its
// samples deflate to about half, while a bomb inflates a thousandfold.
long long DicomInflatedBound(long long fileSize);
std::string DicomInflatesTooFar(const std::string& path, long long bound);

// The record's name: the file's name without its extension.
std::string DicomRecordName(const std::string& path);
