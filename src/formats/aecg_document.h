// HL7 aECG, the annotated ECG of regulatory submissions: an XML document
// whose first rhythm series holds each lead as a list of digits with an
// origin and a scale. Read with a streaming parser, so memory stays bounded
// however large the document: libxml2's own limits on one text and on
// nesting, and a cap on the samples kept.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "formats/ecg_record.h"

struct AecgDocument {
  std::vector<EcgSignal> signals;            // in mV
  std::vector<std::vector<float>> samples;   // each lead's samples, in mV
  RecordFacts facts;
  // The beat annotations of the rhythm series, in time order; hasBeats when
  // it has any, beatsError (one line) when one of them is damaged.
  std::vector<BeatLabel> beats;
  bool hasBeats = false;
  std::string beatsError;
};

// Whether the first bytes of a file are those of an aECG document.
bool LooksLikeAecgText(std::string_view head);
// Whether a head begins with a UTF-16 byte order mark.
bool Utf16WithMark(std::string_view head);
// A head in UTF-16 with its byte order mark, as some devices write their
// documents, seen as the ASCII it holds (every other character a byte above
// 0x7F) and without the mark: markup and the names looked for are ASCII.
// Any other head as it is. libxml2 reads such a document itself.
std::string_view AecgAsciiView(std::string_view head, std::string& store);
// Whether the first few KB of a file open an aECG document: after an
// optional byte order mark, XML declaration, comments and processing
// instructions, the root element is AnnotatedECG in the HL7 v3 namespace.
bool IsAecgRoot(std::string_view head);
// Reads a document from memory or from a file; false with one line's cause.
bool ParseAecg(std::string_view xml, AecgDocument& out, std::string& error);
bool ReadAecgFile(const std::string& path, AecgDocument& out, std::string& error);
