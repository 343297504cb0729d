#pragma once
// The project's print orders as every reader takes them: data/print-orders.json holds a JSON array of
// order records, oldest first, written by the order flow. A missing or unreadable file, text that does
// not parse, and a document that is not an array all read as no orders.
#include <filesystem>
#include <optional>

#include "engine/core/json.h"

namespace rirazovar {

enum class PrintOrderSequence { fileOrder, newestFirst };

// The records of <data>/print-orders.json in the sequence asked for. Never throws.
[[nodiscard]] JSON::Array readPrintOrders(const std::filesystem::path& data,
                                          PrintOrderSequence sequence = PrintOrderSequence::newestFirst);

// The records of <data>/print-orders.json in file order: none when the file is there but cannot be
// read, does not parse or holds no array; no records when there is no file. Never throws.
[[nodiscard]] std::optional<JSON::Array> printOrdersOnFile(const std::filesystem::path& data);

}  // namespace rirazovar
