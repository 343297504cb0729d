#include "app/session/print_orders.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace rirazovar {

std::optional<JSON::Array> printOrdersOnFile(const std::filesystem::path& data)
{
    const auto file = data / "print-orders.json";
    std::error_code missing;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, missing)))
        return JSON::Array();
    JSON document;
    try {
        document = JSON::parseFile(file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const auto records = document.asArray();
    if (!records)
        return std::nullopt;
    return JSON::Array(records->begin(), records->end());
}

JSON::Array readPrintOrders(const std::filesystem::path& data, PrintOrderSequence sequence)
{
    // An orders file that cannot be read or parsed counts as no orders; the next merge keeps it aside.
    JSON::Array orders = printOrdersOnFile(data).value_or(JSON::Array());
    if (sequence == PrintOrderSequence::newestFirst)
        std::reverse(orders.begin(), orders.end());
    return orders;
}

}  // namespace rirazovar
