#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The text of a gzip file (its first member), or nothing when it is not gzip, is damaged,
// or would unpack to more than `limit` bytes.
std::optional<std::string> gunzip(std::string_view compressed, size_t limit);
