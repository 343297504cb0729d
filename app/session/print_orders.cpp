#include "app/session/print_orders.h"

#include <algorithm>
#include <exception>

namespace rirazovar {

JSON::Array readPrintOrders(const std::filesystem::path& data, PrintOrderSequence sequence)
{
    JSON document;
    try {
        document = JSON::parseFile(data / "print-orders.json");
    } catch (const std::exception&) {
        // An orders file that cannot be read or parsed counts as no orders; the next merge writes a new one.
        return {};
    }
    const auto records = document.asArray();
    if (!records)
        return {};
    JSON::Array orders(records->begin(), records->end());
    if (sequence == PrintOrderSequence::newestFirst)
        std::reverse(orders.begin(), orders.end());
    return orders;
}

}  // namespace rirazovar
