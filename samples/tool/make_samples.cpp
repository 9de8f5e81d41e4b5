// Writes the sample cardiogram files (".car") of the samples folder.
//
//   make_samples OUTDIR [EXCERPT]
//   make_samples --excerpt MITDB100_DIR EXCERPT
//
// The first writes the files; with EXCERPT (samples/tool/mitdb100-mlii.txt)
// the MIT-BIH strips too. The second makes that excerpt from the full
// record: the stretches of lead MLII the strips are made of, so that
// rebuilding them needs nothing outside the repository.
//
// Synthetic files come from a heart-cycle model: each beat is the sum of five
// waves, P, Q, R, S and T, each a Gaussian bump
//     a * exp(-((t - tBeat - offset) / width)^2 / 2)
// with its height a in millivolts, its offset from the R peak and its width
// in seconds, laid on a flat isoline. Beats follow each other at 60 / rate
// seconds. The workstation shows 296 samples at 172.5 per second (1.72 s);
// sample 297 is the amplitude scale in pixels per millivolt. On screen y grows
// downward, so a sample is isoline - millivolts * scale: a positive wave has a
// smaller sample value. The analysis screen draws sample + 150 inside its
// panel rows 165-390, so samples are kept within 15..240.
//
// Strips of the MIT-BIH record 100 (lead MLII, 360 samples per second, format
// 212, gain 200 per millivolt, zero 1024) are resampled to 172.5 per second
// by averaging the input over each output sample's span, centred on their
// median, and scaled the same way.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cardiogram_writer.h"
#include "platform/cp866.h"

namespace {
constexpr int kSamples = 296;
constexpr double kRate = 172.5;  // samples per second on the workstation
constexpr int kIsoline = 110;
constexpr int kLowest = 15, kHighest = 240;

struct Wave {
  double height;  // millivolts, positive upward
  double offset;  // seconds from the R peak
  double width;   // seconds (standard deviation of the bump)
};

struct Model {
  double rate;   // beats per minute
  double scale;  // pixels per millivolt used to draw the trace
  double firstR; // seconds from the strip's start to the first R peak
  Wave p, q, r, s, t;
};

struct Header {
  std::string_view date, time, name, sex, age, record, doctor;  // code page 866
};

bool WriteCar(const std::string& path, const Header& h, const std::vector<int>& trace, int scale) {
  SampleTrace t;
  for (std::size_t i = 0; i < trace.size() && i < 296; ++i) t.s[i + 1] = static_cast<std::int16_t>(trace[i]);
  t.s[297] = static_cast<std::int16_t>(scale);
  std::string error;
  bool ok = WriteCardiogram(path, MakePatientHeader(h.date, h.time, h.name, h.sex, h.age, h.record, h.doctor), t,
                            true, error);
  if (!ok) std::cerr << "make_samples: " << error << "\n";
  return ok;
}

int ToSample(double millivolts, double scale) {
  int v = kIsoline - static_cast<int>(std::lround(millivolts * scale));
  return std::clamp(v, kLowest, kHighest);
}

std::vector<int> Synthesize(const Model& m) {
  std::vector<int> out;
  double rr = 60.0 / m.rate;
  for (int i = 0; i < kSamples; ++i) {
    double t = i / kRate;
    double mv = 0;
    for (double beat = m.firstR - rr; beat < kSamples / kRate + rr; beat += rr)
      for (const Wave& w : {m.p, m.q, m.r, m.s, m.t}) {
        double x = (t - beat - w.offset) / w.width;
        mv += w.height * std::exp(-x * x / 2);
      }
    out.push_back(ToSample(mv, m.scale));
  }
  return out;
}

// Where the strips start in record 100 (seconds), and the stretch of input
// samples each one reads: its first output sample averages from half a
// sample before its start, its last to half a sample after its end.
constexpr double kStripStarts[] = {10.0, 300.0, 1200.0};
constexpr double kInRate = 360.0;
long StretchFirst(double start) { return static_cast<long>(std::floor((start - 0.5 / kRate) * kInRate)); }
long StretchEnd(double start) { return static_cast<long>(std::ceil((start + (kSamples - 0.5) / kRate) * kInRate)) + 1; }

// Lead MLII of record 100 as raw values (gain 200 per mV, zero 1024), 360 per
// second, from the record's format 212 file.
std::vector<int> ReadMitLead(const std::string& datPath) {
  std::ifstream f(datPath, std::ios::binary);
  std::vector<int> out;
  unsigned char b[3];
  while (f.read(reinterpret_cast<char*>(b), 3)) {
    int v = b[0] | ((b[1] & 0x0F) << 8);  // first signal of the frame: MLII
    if (v & 0x800) v -= 0x1000;
    out.push_back(v);
  }
  return out;
}

bool WriteExcerpt(const std::vector<int>& lead, const std::string& path) {
  std::ofstream f(path);
  f << "# Lead MLII of record 100 of the MIT-BIH Arrhythmia Database, the stretches\n"
       "# the sample strips MIT100A-C are made of: raw values at 360 per second\n"
       "# (gain 200 units per mV, zero at 1024). \"at N\" gives the index in the\n"
       "# record of the value on the next line; each further line is the next one.\n"
       "# Made by: make_samples --excerpt MITDB100_DIR samples/tool/mitdb100-mlii.txt\n"
       "#\n"
       "# Source: Moody GB, Mark RG. The impact of the MIT-BIH Arrhythmia Database.\n"
       "# IEEE Eng in Med and Biol 20(3):45-50 (2001); Goldberger AL et al.,\n"
       "# PhysioBank, PhysioToolkit, and PhysioNet, Circulation 101(23):e215-e220\n"
       "# (2000). Distributed by PhysioNet under the Open Data Commons Attribution\n"
       "# License v1.0.\n";
  for (double start : kStripStarts) {
    f << "at " << StretchFirst(start) << "\n";
    for (long k = StretchFirst(start); k < StretchEnd(start); ++k) f << lead[static_cast<std::size_t>(k)] << "\n";
  }
  return static_cast<bool>(f.flush());
}

// The excerpt back: record index to millivolts.
std::map<long, double> ReadExcerpt(const std::string& path) {
  std::ifstream f(path);
  std::map<long, double> lead;
  std::string line;
  long next = 0;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("at ", 0) == 0)
      next = std::stol(line.substr(3));
    else
      lead[next++] = (std::stoi(line) - 1024) / 200.0;
  }
  return lead;
}

// False when the excerpt lacks a value the strip needs.
bool Strip(const std::map<long, double>& lead, double startSeconds, double scale, std::vector<int>& out) {
  std::vector<double> mv;
  for (int i = 0; i < kSamples; ++i) {
    double from = (startSeconds + (i - 0.5) / kRate) * kInRate;
    double to = (startSeconds + (i + 0.5) / kRate) * kInRate;
    double sum = 0;
    int n = 0;
    for (long k = static_cast<long>(std::ceil(from)); k < to; ++k) {
      auto it = lead.find(k);
      if (it == lead.end()) return false;
      sum += it->second;
      ++n;
    }
    mv.push_back(n ? sum / n : 0);
  }
  std::vector<double> sorted = mv;
  std::nth_element(sorted.begin(), sorted.begin() + kSamples / 2, sorted.end());
  double median = sorted[kSamples / 2];
  out.clear();
  for (double v : mv) out.push_back(ToSample(v - median, scale));
  return true;
}

Model Normal(double rate) {
  // Heights and widths of an adult's lead II; the PR, QRS and QT figures
  // shorten a little as the rate rises, as they do in life.
  double k = std::sqrt(60.0 / rate);  // Bazett's factor
  return Model{rate, 40, 0.25,
               {0.15, -0.16, 0.022},
               {-0.10, -0.035, 0.008},
               {1.20, 0.0, 0.011},
               {-0.30, 0.035, 0.010},
               {0.30, 0.26 * k, 0.045 * k}};
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--excerpt") {
    std::vector<int> lead = ReadMitLead(std::string(argv[2]) + "/100.dat");
    if (lead.size() < 650000) {
      std::cerr << "make_samples: " << argv[2] << "/100.dat is missing or short\n";
      return 1;
    }
    return WriteExcerpt(lead, argv[3]) ? 0 : 1;
  }
  if (argc < 2) {
    std::cerr << "usage: make_samples OUTDIR [EXCERPT] | make_samples --excerpt MITDB100_DIR EXCERPT\n";
    return 2;
  }
  std::string dir = argv[1];
  bool ok = true;
  auto write = [&](const char* name, const Header& h, const std::vector<int>& trace, int scale) {
    bool done = WriteCar(dir + "/" + name, h, trace, scale);
    std::cout << name << (done ? "" : " FAILED") << "\n";
    ok = ok && done;
  };

  write("NORM75.CAR",
        {"05.03.98", "09:58", "Иванов Иван Иванович"_cp, "муж"_cp, "54", "1234/98", "Петрова А.С."_cp},
        Synthesize(Normal(75)), 40);
  write("BRADY48.CAR",
        {"06.03.98", "10:15", "Смирнова Мария Петровна"_cp, "жен"_cp, "67", "2045/98", "Петрова А.С."_cp},
        Synthesize(Normal(48)), 40);
  write("TACHY130.CAR",
        {"06.03.98", "11:40", "Кузнецов Олег Юрьевич"_cp, "муж"_cp, "23", "2107/98", "Соколов В.Н."_cp},
        Synthesize(Normal(130)), 40);
  Model big = Normal(90);
  big.scale = 60;
  write("HIGH90.CAR",
        {"10.03.98", "08:05", "Попова Елена Сергеевна"_cp, "жен"_cp, "41", "2230/98", "Соколов В.Н."_cp},
        Synthesize(big), 60);
  // The scale is 0: the trace is drawn as a normal one, but the stored scale
  // makes the amplitude measurement divide by zero.
  write("SCALE0.CAR",
        {"11.03.98", "14:30", "Васильев Пётр Ильич"_cp, "муж"_cp, "72", "2301/98", "Петрова А.С."_cp},
        Synthesize(Normal(75)), 0);

  if (argc >= 3) {
    std::map<long, double> lead = ReadExcerpt(argv[2]);
    // Record 100 is of a 69-year-old man (its header); the strips start at
    // the given seconds of the 30-minute record.
    const char* names[] = {"MIT100A.CAR", "MIT100B.CAR", "MIT100C.CAR"};
    const char* times[] = {"00:00", "00:05", "00:20"};
    for (int i = 0; i < 3; ++i) {
      std::vector<int> strip;
      if (!Strip(lead, kStripStarts[i], 40, strip)) {
        std::cerr << "make_samples: " << argv[2] << " lacks values for " << names[i] << "\n";
        return 1;
      }
      write(names[i], {"MIT-BIH 100", times[i], "MIT-BIH запись 100"_cp, "муж"_cp, "69", "100", "PhysioNet"}, strip, 40);
    }
  }
  return ok ? 0 : 1;
}
