#pragma once
// The field list of a record declared in one line, for files that describe many small answer
// records: VEYDRIN_JSON_RECORD(vultr, Block, required("id", &T::id), ...). `T` names the record.
#include "core/json/codec.h"

#define VEYDRIN_JSON_RECORD(Namespace, Type, ...)           \
  template <>                                               \
  struct veydrin::json::Record<veydrin::Namespace::Type> {  \
    using T = veydrin::Namespace::Type;                     \
    static constexpr std::string_view name = #Type;         \
    static constexpr auto fields = std::tuple{__VA_ARGS__}; \
  };
