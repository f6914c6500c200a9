#pragma once
// Typed reads of database values that create nothing: a value that is missing or of another type
// counts as absent.
#include <cstdint>

#include "engine/interfaces/cdb.h"

inline IKCDBDataString* GetStringData(IKCDBNode* node, const char* path) {
  IKCDBData* data = node && path ? node->GetData(path) : nullptr;
  return data && data->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(data) : nullptr;
}

inline IKCDBDataLong* GetLongData(IKCDBNode* node, const char* path) {
  IKCDBData* data = node && path ? node->GetData(path) : nullptr;
  return data && data->GetType() == KIVO_CDB_LONG ? static_cast<IKCDBDataLong*>(data) : nullptr;
}

// The String's text, or absent.
inline const char* CdbString(IKCDBNode* node, const char* path, const char* absent = nullptr) {
  IKCDBDataString* data = GetStringData(node, path);
  return data && data->Get() ? data->Get() : absent;
}

// The Long's value, or absent.
inline std::int32_t CdbLong(IKCDBNode* node, const char* path, std::int32_t absent = 0) {
  IKCDBDataLong* data = GetLongData(node, path);
  return data ? data->Get() : absent;
}
