// The lead table of SCP-ECG's lead definition section, whose codes are
// those of ISO/IEEE 11073-10101's ECG leads: the names cardiologists write.
#include <string_view>
#include <utility>

#include "formats/scp_ecg.h"

namespace {
constexpr std::pair<int, std::string_view> kLeads[] = {
    {0, "unspecified"}, {1, "I"},     {2, "II"},    {3, "V1"},    {4, "V2"},    {5, "V3"},     {6, "V4"},
    {7, "V5"},          {8, "V6"},    {9, "V7"},    {10, "V2R"},  {11, "V3R"},  {12, "V4R"},   {13, "V5R"},
    {14, "V6R"},        {15, "V7R"},  {16, "X"},    {17, "Y"},    {18, "Z"},    {19, "CC5"},   {20, "CM5"},
    {21, "LA"},         {22, "RA"},   {23, "LL"},   {24, "fI"},   {25, "fE"},   {26, "fC"},    {27, "fA"},
    {28, "fM"},         {29, "fF"},   {30, "fH"},   {31, "dI"},   {32, "dII"},  {33, "dV1"},   {34, "dV2"},
    {35, "dV3"},        {36, "dV4"},  {37, "dV5"},  {38, "dV6"},  {61, "III"},  {62, "aVR"},   {63, "aVL"},
    {64, "aVF"},        {65, "-aVR"}, {66, "V8"},   {67, "V9"},   {68, "V8R"},  {69, "V9R"},   {70, "D"},
    {71, "A"},          {72, "J"},    {73, "Defib"}, {74, "Extern"}, {75, "A1"}, {76, "A2"},   {77, "A3"},
    {78, "A4"},         {86, "C"},    {87, "V"},    {88, "VR"},   {89, "VL"},   {90, "VF"},    {91, "MCL"},
    {92, "MCL1"},       {93, "MCL2"}, {94, "MCL3"}, {95, "MCL4"}, {96, "MCL5"}, {97, "MCL6"},  {98, "CC"},
    {99, "CC1"},        {100, "CC2"}, {101, "CC3"}, {102, "CC4"}, {103, "CC6"}, {104, "CC7"},  {105, "CM"},
    {106, "CM1"},       {107, "CM2"}, {108, "CM3"}, {109, "CM4"}, {110, "CM6"}, {111, "dIII"}, {112, "daVR"},
    {113, "daVL"},      {114, "daVF"}, {121, "CM7"}, {122, "CH5"}, {123, "CS5"}, {124, "CB5"}, {125, "CR5"},
    {126, "ML"},        {127, "AB1"}, {128, "AB2"}, {129, "AB3"}, {130, "AB4"}, {131, "ES"},   {132, "AS"},
    {133, "AI"},        {134, "S"},   {147, "RL"},
};
}  // namespace

std::string ScpLeadName(int code) {
  for (const auto& [c, name] : kLeads)
    if (c == code) return std::string(name);
  return "lead " + std::to_string(code);
}
