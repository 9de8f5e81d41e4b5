// The program's name, version and credit texts. Everything the user sees is
// Russian; the product's name stays as it is spelled everywhere.
#pragma once
#include <string_view>

#include "platform/cp866.h"
#include "program_version.h"

inline constexpr std::string_view kBannerCredit = "  (c) 1998 г. Velmor Медсистемы"_cp;
// The main screen's title bar: 57 cells, the last hidden by the memory figure.
inline constexpr std::string_view kTitleText =
    " Velmor 1.7  Электрокардиографическая рабочая станция    "_cp;
// The credit line in the title box: 32 characters naming the maker and year.
inline constexpr std::string_view kCreditLine = "(c) 1998 г. - Velmor Медсистемы."_cp;

static_assert(kTitleText.size() == 57);
static_assert(kCreditLine.size() == 32);
