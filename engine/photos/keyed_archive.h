#pragma once
// A minimal, read-only decoder of keyed archives (the property lists written by Foundation's keyed
// archiver) that the Photos database stores for places and salient regions. The property list is read
// by libplist, binary or XML; the archive's object table and references become a tree of values.
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rirazovar::KeyedArchive {

// Every structural fault of an archive: a missing or mistyped "$objects", "$top" or "root", a
// reference outside the object table, references nested deeper than 63 along one path (cycles end
// there too), or containers nested deeper than the decoder will follow.
class DecodeError : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "damaged keyed archive"; }
};

// Bytes that are no property list at all.
class PropertyListError : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "not a property list"; }
};

// A property-list date: seconds since 2001-01-01 00:00:00 UTC.
struct Date {
    double seconds = 0.0;
    friend bool operator==(const Date&, const Date&) = default;
};

// A reference met where an item stands (an object-table entry that is itself a reference); kept as it
// is, never followed.
struct Reference {
    std::uint64_t index = 0;
    friend bool operator==(const Reference&, const Reference&) = default;
};

// A leaf: text, whole number, real, boolean, data, date or a stray reference.
using Scalar = std::variant<std::string, std::int64_t, double, bool, std::vector<std::uint8_t>, Date, Reference>;

class Value {
public:
    // The order of the cases is the order of their tags.
    enum class Kind : std::uint8_t { scalar, array, object, null };
    using Members = std::map<std::string, Value, std::less<>>;

    Value() = default;  // null
    [[nodiscard]] static Value scalar(Scalar leaf);
    // An archived array keeps its class name; a plain property-list array has the empty one.
    [[nodiscard]] static Value array(std::vector<Value> elements, std::string className = {});
    // A plain dictionary has the empty class name.
    [[nodiscard]] static Value object(std::string className, Members members);

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    [[nodiscard]] const Scalar* leaf() const noexcept { return kind_ == Kind::scalar ? &scalar_ : nullptr; }
    [[nodiscard]] const std::vector<Value>& elements() const noexcept { return elements_; }
    [[nodiscard]] const Members& members() const noexcept { return members_; }
    [[nodiscard]] const std::string& className() const noexcept { return className_; }

    // The member of an object; null for a missing member and for anything that is no object.
    [[nodiscard]] const Value& member(std::string_view key) const;
    // The text of a text leaf.
    [[nodiscard]] const std::string* text() const noexcept;
    // Numbers are whole-number, real and boolean leaves (an archived number may be a boolean).
    // A whole number as it is, a real truncated toward zero, a boolean as 0 or 1.
    [[nodiscard]] std::optional<std::int64_t> integer() const noexcept;
    // A number as a real.
    [[nodiscard]] std::optional<double> real() const noexcept;

private:
    Kind kind_ = Kind::null;
    Scalar scalar_;
    std::vector<Value> elements_;
    std::string className_;
    Members members_;
};

// The root value of the archive. Throws DecodeError or PropertyListError.
[[nodiscard]] Value decode(std::span<const std::uint8_t> bytes);

}  // namespace rirazovar::KeyedArchive
