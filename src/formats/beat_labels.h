// The beats a record's own annotations label (N, V, A, ...), and the reader
// of the MIT annotation format that WFDB records carry them in (".atr").
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct BeatLabel {
  double seconds = 0;  // from the record's start
  char label = 'N';    // the annotation's mnemonic
  bool operator==(const BeatLabel&) const = default;
};

// An annotation file larger than this is not one a record carries (a day
// of beats takes well under a megabyte).
inline constexpr std::size_t kMaxAnnotationBytes = 64u << 20;

// The beat annotations of an MIT-format annotation file, in time order;
// rhythm changes, noise marks and comments are passed over. rate is the
// record's frames per second, in which the times are counted unless the
// file states its own resolution. False with a reason on a file that breaks
// off inside an annotation or does not end where the format says.
bool ReadMitAnnotations(std::span<const std::uint8_t> bytes, double rate, std::vector<BeatLabel>& beats,
                        std::string& error);

// Beats gathered in a file's order put in time order, each beat once: one
// annotated again at the same time with the same label (on each lead or
// channel) is one beat.
void PutInTimeOrder(std::vector<BeatLabel>& beats);

// The beats in [from, to) seconds.
std::span<const BeatLabel> BeatsWithin(std::span<const BeatLabel> beats, double from, double to);
// The beat nearest to seconds within reach seconds, or nullptr.
const BeatLabel* BeatNear(std::span<const BeatLabel> beats, double seconds, double reach);

// The beat classes of the IEEE 11073 ECG nomenclature ("MDC_ECG_BEAT_..."),
// which HL7 aECG names and DICOM numbers (partition 10, "10:8208"), as MIT
// mnemonics. Only a class the code plainly names takes its MIT letter; a
// beat whose code names no class, or one the MIT letters have none for
// (an abnormal, dominant or incompletely blocked beat), is 'Q',
// unclassified. 0 for a code that names no beat at all (a wave, a spike,
// a P wave that was not conducted).
char MdcBeatMnemonic(std::string_view name);
char MdcBeatMnemonic(unsigned partition, unsigned code);
