// The looks at an aECG document's head that the program takes itself, so
// that telling an aECG file from other XML costs neither libxml2 nor the
// velmor-aecg module; the module's root check reads heads the same way.
#include "formats/aecg_document.h"

bool Utf16WithMark(std::string_view head) { return head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"); }

std::string_view AecgAsciiView(std::string_view head, std::string& store) {
  if (!Utf16WithMark(head)) return head;
  const bool little = head[0] == '\xFF';
  store.clear();
  store.reserve(head.size() / 2);
  for (std::size_t i = 2; i + 1 < head.size(); i += 2) {
    const auto first = static_cast<unsigned char>(head[i]), second = static_cast<unsigned char>(head[i + 1]);
    const unsigned char low = little ? first : second, high = little ? second : first;
    store.push_back(high == 0 && low < 0x80 ? static_cast<char>(low) : '\x80');
  }
  return store;
}

bool LooksLikeAecgText(std::string_view head) {
  std::string store;
  head = AecgAsciiView(head, store);
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  std::size_t i = head.find_first_not_of(" \t\r\n");
  return i != std::string_view::npos && head[i] == '<' && head.find("AnnotatedECG") != std::string_view::npos;
}
