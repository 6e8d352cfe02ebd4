#pragma once
// The program's JSON value, declared for headers that only pass it around. Sources
// that read, build or write JSON include shell/Json.h.

#include <nlohmann/json_fwd.hpp>

// Objects keep their members in document order (or the order they were added).
using TJson = nlohmann::ordered_json;
