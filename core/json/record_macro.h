#pragma once
// The record of a type declared in one line, in the type's own namespace, for files that
// describe many small answer records: VEYDRIN_JSON_RECORD(Block, required("id", &T::id), ...).
// `T` names the record, and the field kinds need no `json::`; the record's name is the type's.
#include "core/json/codec.h"

#define VEYDRIN_JSON_RECORD(Record, ...)                                                                              \
  constexpr auto json_record(::veydrin::json::Type<Record>) {                                                         \
    using T = Record;                                                                                                 \
    using ::veydrin::json::required, ::veydrin::json::optional, ::veydrin::json::omitted, ::veydrin::json::defaulted; \
    return ::veydrin::json::record(#Record, std::tuple{__VA_ARGS__});                                                 \
  }
