// The kit every module table is made with (modules/program_module.h says
// why the tables are plain C): one text type, one sink for what a call
// gives back, one guarded call that turns whatever is thrown into a line,
// the version every table begins with, and the mirrors that carry a C++
// record across as a plain C struct.
//
// A record's mirror is generated from one list of its fields, so a field
// added to the record is one edit to that list:
//   #define MY_FIELDS(X, T) X(T, count, count) X(T, label, label)
//   VELMOR_MIRROR(MyAbi, MyRecord, MY_FIELDS)
// declares the C struct MyAbi (each member the mirror of the record's
// member of that name) and Mirror<MyRecord> between the two. Numbers cross
// as they are, bool as int, texts as ModuleText, fixed arrays element by
// element, an optional as a flag and its value, a record by its own mirror.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

extern "C" {
// A text as it crosses a table: bytes and their length, held by the side
// that gives it, valid for as long as that side says.
struct ModuleText {
  const char* data;
  std::size_t size;
};

// Where a call gives back bytes (an answer, or one line of error): the
// taker keeps them, replacing what was there, and throws nothing.
struct ModuleSink {
  void* to;
  void (*put)(void* to, const char* bytes, std::size_t size);
};
}

inline ModuleText ToModuleText(const std::string& text) { return {text.data(), text.size()}; }
inline std::string FromModuleText(ModuleText text) { return text.size ? std::string(text.data, text.size) : std::string(); }
inline void Put(ModuleSink sink, const std::string& bytes) { sink.put(sink.to, bytes.data(), bytes.size()); }

// The program's side of a sink: what is put replaces text; lost is set
// when it could not be kept (memory ran out), which a caller must not take
// for "nothing was put".
struct ModuleAnswer {
  std::string& text;
  bool lost = false;
  ModuleSink Sink() { return {this, Keep}; }

 private:
  static void Keep(void* to, const char* bytes, std::size_t size) noexcept {
    auto* answer = static_cast<ModuleAnswer*>(to);
    try {
      answer->text.assign(bytes, size);
    } catch (...) {
      answer->lost = true;
    }
  }
};

// How a table's calls name a failure: "what: why" for what was thrown, and
// the why for what was thrown without one.
struct ModuleFailure {
  const char* what;
  const char* unknown;
};

// Puts "what: why" to sink, made in a fixed buffer without allocating: what
// was thrown may be that memory ran out.
inline void PutFailure(ModuleSink sink, ModuleFailure failure, const char* why) noexcept {
  char line[512];
  const int n = std::snprintf(line, sizeof line, "%s: %s", failure.what, why);
  sink.put(sink.to, line, n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof line - 1));
}

// Runs one call of a table; anything it throws becomes the failure's line
// in error, and the call gives its result's empty value.
template <typename Call>
auto GuardedCall(ModuleSink error, ModuleFailure failure, Call call) noexcept -> decltype(call()) {
  try {
    return call();
  } catch (const std::exception& e) {
    PutFailure(error, failure, e.what());
  } catch (...) {
    PutFailure(error, failure, failure.unknown);
  }
  return decltype(call())();
}

// A table begins with its version, an int, in every version of it, so that
// a program can read it from a module of any other; the loader refuses a
// table whose version is not the program's (ProgramModule).
template <typename Calls>
concept ModuleTable = std::is_standard_layout_v<Calls> && std::is_same_v<decltype(Calls::version), int>;

// Mirror<T>: C, the plain C form of T; To(value, c) and From(c, value).
// To points texts into the value, which must outlive the call.
template <typename T>
struct Mirror;
template <typename T>
using MirrorC = typename Mirror<std::remove_cvref_t<T>>::C;
template <typename T>
void MirrorTo(const T& value, MirrorC<T>& c) {
  Mirror<std::remove_cvref_t<T>>::To(value, c);
}
template <typename T>
void MirrorFrom(const MirrorC<T>& c, T& value) {
  Mirror<std::remove_cvref_t<T>>::From(c, value);
}

template <typename T>
  requires std::is_arithmetic_v<T> && (!std::is_same_v<T, bool>)
struct Mirror<T> {
  using C = T;
  static void To(const T& value, C& c) { c = value; }
  static void From(const C& c, T& value) { value = c; }
};

template <>
struct Mirror<bool> {
  using C = int;
  static void To(bool value, C& c) { c = value ? 1 : 0; }
  static void From(C c, bool& value) { value = c != 0; }
};

template <>
struct Mirror<std::string> {
  using C = ModuleText;
  static void To(const std::string& value, C& c) { c = ToModuleText(value); }
  static void From(const C& c, std::string& value) { value = FromModuleText(c); }
};

template <typename T, std::size_t N>
struct Mirror<std::array<T, N>> {
  using C = MirrorC<T>[N];
  static void To(const std::array<T, N>& value, C& c) {
    for (std::size_t i = 0; i < N; ++i) MirrorTo(value[i], c[i]);
  }
  static void From(const C& c, std::array<T, N>& value) {
    for (std::size_t i = 0; i < N; ++i) MirrorFrom(c[i], value[i]);
  }
};

template <typename T>
struct MirrorOptional {
  int has;
  MirrorC<T> value;
};
template <typename T>
struct Mirror<std::optional<T>> {
  using C = MirrorOptional<T>;
  static void To(const std::optional<T>& value, C& c) {
    c.has = value.has_value() ? 1 : 0;
    if (value) MirrorTo(*value, c.value);
  }
  static void From(const C& c, std::optional<T>& value) {
    value.reset();
    if (!c.has) return;
    T inner{};
    MirrorFrom(c.value, inner);
    value = std::move(inner);
  }
};

// A vector of numbers crosses as a pointer into it and a count.
template <typename T>
struct MirrorSpan {
  const T* data;
  std::size_t size;
};
template <typename T>
  requires std::is_arithmetic_v<T> && (!std::is_same_v<T, bool>)
struct Mirror<std::vector<T>> {
  using C = MirrorSpan<T>;
  static void To(const std::vector<T>& value, C& c) { c = {value.data(), value.size()}; }
  static void From(const C& c, std::vector<T>& value) {
    if (c.size) value.assign(c.data, c.data + c.size);
    else value.clear();
  }
};

// One entry of a field list, X(T, name, member): the C struct's member name
// carries T's member (a path, as in "trace.s", is allowed).
#define VELMOR_MIRROR_MEMBER(T, name, member) MirrorC<decltype(std::declval<T&>().member)> name;
#define VELMOR_MIRROR_TO(T, name, member) MirrorTo(value.member, c.name);
#define VELMOR_MIRROR_FROM(T, name, member) MirrorFrom(c.name, value.member);

// The C struct CType of FIELDS over Type, and Mirror<Type> between them.
#define VELMOR_MIRROR(CType, Type, FIELDS)                                          \
  struct CType {                                                                    \
    FIELDS(VELMOR_MIRROR_MEMBER, Type)                                              \
  };                                                                                \
  template <>                                                                       \
  struct Mirror<Type> {                                                             \
    using C = CType;                                                                \
    static void To(const Type& value, C& c) { FIELDS(VELMOR_MIRROR_TO, Type) }      \
    static void From(const C& c, Type& value) { FIELDS(VELMOR_MIRROR_FROM, Type) }  \
  };

// Defines a module's entry point, giving its table of calls.
#define VELMOR_MODULE_TABLE(table) \
  extern "C" __attribute__((visibility("default"))) const void* velmor_module() { return &(table); }
