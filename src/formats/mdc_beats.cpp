// The beat classes of the IEEE 11073 ECG nomenclature as MIT mnemonics.
#include <array>

#include "formats/beat_labels.h"

namespace {
struct MdcBeat {
  unsigned code;          // within partition 10
  std::string_view name;  // after "MDC_ECG_BEAT"
  char mnemonic;          // 0: no beat; 'Q': a beat of no MIT class
};

// The MIT letter only where the class is the MIT one: an abnormal or a
// dominant beat says nothing of where it arose, and a fascicular or an
// incomplete bundle branch block is not the MIT's block beat.
constexpr std::array<MdcBeat, 36> kBeats{{
    {8192, "", 'Q'},                    // a heart beat, unclassified
    {8208, "_NORMAL", 'N'},             // sinus beat, normal conduction
    {8224, "_ABNORMAL", 'Q'},
    {8240, "_DOMINANT", 'Q'},
    {8256, "_SV_P_C", 'S'},             // supraventricular premature
    {8272, "_ATR_P_C", 'A'},            // atrial premature
    {8288, "_JUNC_P_C", 'J'},           // junctional (nodal) premature
    {8304, "_ATR_P_C_ABERR", 'a'},      // aberrated atrial premature
    {8320, "_ATR_PWAVE_BLK", 0},        // a P wave not conducted: no QRS
    {8336, "_V_P_C", 'V'},              // ventricular premature
    {8352, "_V_P_C_FUSION", 'F'},       // fusion of ventricular and normal
    {8368, "_V_P_C_RonT", 'r'},         // R-on-T ventricular premature
    {8384, "_SV_ESC", 'n'},             // supraventricular escape
    {8400, "_ATR_ESC", 'e'},            // atrial escape
    {8416, "_JUNC_ESC", 'j'},           // junctional (nodal) escape
    {8432, "_V_ESC", 'E'},              // ventricular escape
    {8448, "_BB_BLK", 'B'},             // bundle branch block, unspecified
    {8464, "_LBB_BLK_COMP", 'L'},       // left bundle branch block
    {8480, "_LBB_BLK_INCOMP", 'Q'},
    {8496, "_RBB_BLK_COMP", 'R'},       // right bundle branch block
    {8512, "_RBB_BLK_INCOMP", 'Q'},
    {8528, "_BLK_ANT_L_HEMI", 'Q'},
    {8544, "_BLK_POS_L_HEMI", 'Q'},
    {8560, "_BLK_BIFASC", 'Q'},
    {8576, "_BLK_TRIFASC", 'Q'},
    {8592, "_BLK_BILAT", 'Q'},
    {8608, "_BLK_IVCD", 'Q'},
    {8624, "_PREX", 'Q'},
    {8640, "_WPW_UNK", 'Q'},
    {8656, "_WPW_A", 'Q'},
    {8672, "_WPW_B", 'Q'},
    {8688, "_LGL", 'Q'},
    {8704, "_PACED", '/'},              // paced
    {8720, "_PACED_FUS", 'f'},          // fusion of paced and normal
    {8736, "_UNKNOWN", 'Q'},            // unclassifiable
    {8752, "_LEARN", 'Q'},              // a pacemaker's learning beat
}};
// The beats' codes run from 10:8192 in steps of 16 to before this one.
constexpr unsigned kBeatCodesEnd = 8768;
}  // namespace

char MdcBeatMnemonic(std::string_view name) {
  constexpr std::string_view kFamily = "MDC_ECG_BEAT";
  if (!name.starts_with(kFamily)) return 0;
  name.remove_prefix(kFamily.size());
  if (!name.empty() && name[0] != '_') return 0;  // another family's name
  for (const MdcBeat& b : kBeats)
    if (b.name == name) return b.mnemonic;
  return 'Q';  // a beat, of a class this table does not know
}

char MdcBeatMnemonic(unsigned partition, unsigned code) {
  if (partition != 10 || code < kBeats.front().code || code >= kBeatCodesEnd) return 0;
  for (const MdcBeat& b : kBeats)
    if (b.code == code) return b.mnemonic;
  return 'Q';
}
