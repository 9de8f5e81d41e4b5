// Writes the sample cardiogram files (".car") of the samples folder.
//
//   make_samples OUTDIR [MITDB100_DIR]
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
#include <string>
#include <string_view>
#include <vector>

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

std::string Record(std::string_view text, std::size_t size) {
  std::string r(size, '\0');
  std::size_t n = std::min(text.size(), size - 1);
  r[0] = static_cast<char>(n);
  r.replace(1, n, text.substr(0, n));
  return r;
}

bool WriteCar(const std::string& path, const Header& h, const std::vector<int>& trace, int scale) {
  std::string out;
  for (auto field : {h.date, h.time, h.name, h.sex, h.age, h.record, h.doctor}) out += Record(field, 31);
  for (int v : trace) out += Record(std::to_string(v), 4);
  out += Record(std::to_string(scale), 4);
  std::ofstream f(path, std::ios::binary);
  f << out;
  return static_cast<bool>(f);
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

// Lead MLII of record 100, in millivolts, 360 per second.
std::vector<double> ReadMitLead(const std::string& datPath) {
  std::ifstream f(datPath, std::ios::binary);
  std::vector<double> out;
  unsigned char b[3];
  while (f.read(reinterpret_cast<char*>(b), 3)) {
    int v = b[0] | ((b[1] & 0x0F) << 8);  // first signal of the frame: MLII
    if (v & 0x800) v -= 0x1000;
    out.push_back((v - 1024) / 200.0);
  }
  return out;
}

std::vector<int> Strip(const std::vector<double>& lead, double startSeconds, double scale) {
  std::vector<double> mv;
  const double inRate = 360.0;
  for (int i = 0; i < kSamples; ++i) {
    double from = (startSeconds + (i - 0.5) / kRate) * inRate;
    double to = (startSeconds + (i + 0.5) / kRate) * inRate;
    double sum = 0;
    int n = 0;
    for (long k = static_cast<long>(std::ceil(from)); k < to; ++k)
      if (k >= 0 && k < static_cast<long>(lead.size())) {
        sum += lead[static_cast<std::size_t>(k)];
        ++n;
      }
    mv.push_back(n ? sum / n : 0);
  }
  std::vector<double> sorted = mv;
  std::nth_element(sorted.begin(), sorted.begin() + kSamples / 2, sorted.end());
  double median = sorted[kSamples / 2];
  std::vector<int> out;
  for (double v : mv) out.push_back(ToSample(v - median, scale));
  return out;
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
  if (argc < 2) {
    std::cerr << "usage: make_samples OUTDIR [MITDB100_DIR]\n";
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
    std::vector<double> lead = ReadMitLead(std::string(argv[2]) + "/100.dat");
    if (lead.size() < 650000) {
      std::cerr << "make_samples: " << argv[2] << "/100.dat is missing or short\n";
      return 1;
    }
    // Record 100 is of a 69-year-old man (its header); the strips start at
    // the given seconds of the 30-minute record.
    struct Cut {
      const char* name;
      double start;
      const char* time;
    } cuts[] = {{"MIT100A.CAR", 10.0, "00:00"}, {"MIT100B.CAR", 300.0, "00:05"}, {"MIT100C.CAR", 1200.0, "00:20"}};
    for (const auto& c : cuts)
      write(c.name, {"MIT-BIH 100", c.time, "MIT-BIH запись 100"_cp, "муж"_cp, "69", "100", "PhysioNet"},
            Strip(lead, c.start, 40), 40);
  }
  return ok ? 0 : 1;
}
