// A plain text column of values in millivolts.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "formats/fail.h"
#include "formats/record_bytes.h"
#include "formats/record_files.h"

bool OpenTextColumn(const std::string& path, double rate, EcgRecord& record, std::string& error) {
  if (std::string kind = NotAFileKind(path); !kind.empty()) return Fail(error, path + ": " + kind + ", not a text column");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, path + ": no such file");
  auto values = std::make_shared<std::vector<float>>();
  // Lines are read into a buffer of their greatest length, so that a file
  // with no line ends (a binary file given by mistake) is refused at its
  // first kilobytes, not read whole into memory.
  constexpr std::streamsize kLongestLine = 4096;
  std::vector<char> buffer(kLongestLine + 1);
  long long lineNo = 0;
  while (in.getline(buffer.data(), kLongestLine + 1) || in.gcount() > 0) {
    ++lineNo;
    if (in.fail() && !in.eof())
      return Fail(error, path + ": line " + std::to_string(lineNo) + " is longer than " +
                             std::to_string(kLongestLine) + " characters, not a value");
    std::string line(buffer.data());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#') continue;
    const char* start = line.c_str() + i;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(start, &end);
    while (*end == ' ' || *end == '\t') ++end;
    if (end == start || *end != '\0' || errno == ERANGE || !std::isfinite(v) || std::fabs(v) > kMaxMillivolts)
      return Fail(error, path + ": line " + std::to_string(lineNo) + " is not a number");
    values->push_back(static_cast<float>(v));
  }
  if (in.bad()) return Fail(error, path + ": read error");
  if (values->empty()) return Fail(error, path + ": no values");

  record = EcgRecord{};
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  record.name = name.substr(0, name.rfind('.') == 0 ? name.size() : name.rfind('.'));
  record.facts.recordNumber = record.name;  // the report is named after it
  record.signals.push_back({"text", rate, static_cast<long long>(values->size()), "mV"});
  record.read = [values](int, long long first, std::span<double> out, std::string& err) {
    if (first < 0 || first + static_cast<long long>(out.size()) > static_cast<long long>(values->size()))
      return err = "samples past the end of the record", false;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = (*values)[static_cast<std::size_t>(first) + i];
    return true;
  };
  return true;
}
