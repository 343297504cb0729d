#pragma once
// What the user has just completed, for the completion screen: a print order of a size, framed or not,
// with what the order record says of its delivery, number and address.
//
// The order panel's finish makes it, the session keeps it for the rest of its life, and the studio shows
// it on the order step as the completion screen.
#include <QString>
#include <optional>

namespace rirazovar {

struct Completion {
    QString paper;                    // the print size of the order, "A2"
    QString frame;                    // the frame of a framed print; "none" for an unframed one
    std::optional<QString> delivery;  // the delivery window of the chosen offer
    std::optional<QString> order;     // the order number
    std::optional<QString> address;   // the delivery address on one line

    friend bool operator==(const Completion&, const Completion&) = default;
};

}  // namespace rirazovar
