#include "engine/core/json.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <system_error>
#include <variant>

#include "engine/core/file_replacement.h"
#include "engine/core/python_float.h"
#include "engine/core/unicode_text.h"
#include "engine/core/utf8.h"

namespace rirazovar {

struct JSON::Storage {
    std::variant<std::string, Array, Object> payload;
};

JSONParseError::JSONParseError(std::int64_t offset, std::string reason)
    : offset(offset), reason(std::move(reason)),
      description_("Invalid JSON at byte " + std::to_string(offset) + ": " + this->reason)
{
}

// ---------------------------------------------------------------------------------------------------
// Reading number texts

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool equalsIgnoringCase(std::string_view text, std::string_view word)
{
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

// The decimal literal grammar: digits with an optional point (digits on at least one side), then an
// optional exponent with an optional sign and at least one digit.
bool isDecimalLiteral(std::string_view t)
{
    std::size_t i = 0;
    std::size_t integerDigits = 0, fractionDigits = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++integerDigits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++fractionDigits;
    }
    if (integerDigits + fractionDigits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == t.size();
}

// strtod in the C locale, whatever locale the process runs in (Qt sets the user's at start).
double readInCLocale(const std::string& text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

}  // namespace

std::optional<double> readNumberText(std::string_view text)
{
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (equalsIgnoringCase(body, "inf") || equalsIgnoringCase(body, "infinity"))
        return negative ? -HUGE_VAL : HUGE_VAL;
    if (equalsIgnoringCase(body, "nan"))
        return negative ? -std::nan("") : std::nan("");
    if (!isDecimalLiteral(body))
        return std::nullopt;

    double value = 0;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = readInCLocale(std::string(body));  // overflow to infinity, underflow to zero or a subnormal
    else if (result.ec != std::errc() || result.ptr != body.data() + body.size())
        return std::nullopt;
    return negative ? -value : value;
}

// ---------------------------------------------------------------------------------------------------
// The value

JSON::JSON(std::string text, Kind kind) : kind_(kind), storage_(std::make_shared<Storage>(Storage{std::move(text)})) {}

JSON::JSON(double value) : JSON(PythonFloat::repr(value), Kind::number) {}

JSON::JSON(Array elements) : kind_(Kind::array), storage_(std::make_shared<Storage>(Storage{std::move(elements)})) {}

JSON::JSON(Object members) : kind_(Kind::object), storage_(std::make_shared<Storage>(Storage{std::move(members)})) {}

std::string JSON::signedText(long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string JSON::unsignedText(unsigned long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

const std::string& JSON::text() const { return std::get<std::string>(storage_->payload); }
const JSON::Array& JSON::elements() const { return std::get<Array>(storage_->payload); }
const JSON::Object& JSON::members() const { return std::get<Object>(storage_->payload); }

JSON::Object& JSON::mutableMembers()
{
    // Copy on write: another copy of this value still sees the shared pairs, so take our own.
    if (storage_.use_count() > 1)
        storage_ = std::make_shared<Storage>(*storage_);
    return std::get<Object>(storage_->payload);
}

const JSON* JSON::find(std::string_view key) const
{
    if (kind_ != Kind::object)
        return nullptr;
    const Object& pairs = members();
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        if (UnicodeText::canonicallyEqual(it->first, key))
            return &it->second;
    return nullptr;
}

std::optional<JSON> JSON::operator[](std::string_view key) const
{
    if (const JSON* value = find(key))
        return *value;
    return std::nullopt;
}

std::optional<JSON> JSON::operator[](std::int64_t index) const
{
    if (kind_ != Kind::array || index < 0 || static_cast<std::uint64_t>(index) >= elements().size())
        return std::nullopt;
    return elements()[static_cast<std::size_t>(index)];
}

std::optional<bool> JSON::asBool() const
{
    if (kind_ != Kind::boolean)
        return std::nullopt;
    return bool_;
}

std::optional<std::int64_t> JSON::asInt() const
{
    if (kind_ != Kind::number)
        return std::nullopt;
    const std::string& t = text();
    // A decimal integer with an optional sign and leading zeros reads exactly, when it fits.
    std::string_view digits = t;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-'))
        digits.remove_prefix(1);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit)) {
        std::uint64_t magnitude = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        if (result.ec == std::errc()) {
            if (!negative && magnitude <= static_cast<std::uint64_t>(INT64_MAX))
                return static_cast<std::int64_t>(magnitude);
            if (negative && magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1)
                return static_cast<std::int64_t>(0 - magnitude);
        }
    }
    // Otherwise through binary64: whole values below 9.2e18 in magnitude.
    const auto value = readNumberText(t);
    if (!value || !std::isfinite(*value) || std::trunc(*value) != *value || std::fabs(*value) >= 9.2e18)
        return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

std::optional<double> JSON::asDouble() const
{
    if (kind_ != Kind::number)
        return std::nullopt;
    return readNumberText(text());
}

std::optional<std::string> JSON::asString() const
{
    if (kind_ != Kind::string)
        return std::nullopt;
    return text();
}

std::optional<std::string_view> JSON::asStringView() const
{
    if (kind_ != Kind::string)
        return std::nullopt;
    return std::string_view(text());
}

std::optional<std::string> JSON::numberText() const
{
    if (kind_ != Kind::number)
        return std::nullopt;
    return text();
}

JSON::OptionalSpan<JSON> JSON::asArray() const&
{
    if (kind_ != Kind::array)
        return {};
    return OptionalSpan<JSON>(elements());
}

JSON::OptionalSpan<JSON::Member> JSON::asObject() const&
{
    if (kind_ != Kind::object)
        return {};
    return OptionalSpan<Member>(members());
}

bool JSON::truthy() const
{
    switch (kind_) {
    case Kind::boolean: return bool_;
    case Kind::number: {
        const auto value = readNumberText(text());
        return value && *value != 0;  // NaN is not zero, so it is true
    }
    case Kind::string: return !text().empty();
    case Kind::array: return !elements().empty();
    case Kind::object: return !members().empty();
    case Kind::null: return false;
    }
    return false;
}

std::vector<std::string> JSON::keys() const
{
    std::vector<std::string> result;
    if (kind_ == Kind::object) {
        result.reserve(members().size());
        for (const auto& [key, value] : members())
            result.push_back(key);
    }
    return result;
}

void JSON::set(std::string_view key, JSON value)
{
    if (kind_ != Kind::object)
        return;
    Object& pairs = mutableMembers();
    for (auto& [k, v] : pairs)
        if (UnicodeText::canonicallyEqual(k, key)) {
            v = std::move(value);
            return;
        }
    pairs.emplace_back(std::string(key), std::move(value));
}

void JSON::remove(std::string_view key)
{
    if (kind_ != Kind::object)
        return;
    const Object& shared = members();
    if (std::none_of(shared.begin(), shared.end(), [&](const Member& m) { return UnicodeText::canonicallyEqual(m.first, key); }))
        return;  // nothing to remove: keep sharing the pairs
    std::erase_if(mutableMembers(), [&](const Member& m) { return UnicodeText::canonicallyEqual(m.first, key); });
}

JSON JSON::merging(const JSON& other) const
{
    JSON result = *this;
    if (kind_ != Kind::object || other.kind_ != Kind::object)
        return result;
    for (const auto& [key, value] : other.members())
        result.set(key, value);
    return result;
}

namespace {

bool inIntegerForm(std::string_view text) { return text.find_first_of(".eE") == std::string_view::npos; }

bool numbersEqual(const std::string& s, const std::string& t)
{
    if (s == t)
        return true;
    const auto a = readNumberText(s);
    const auto b = readNumberText(t);
    if (a.has_value() != b.has_value())
        return false;
    if (a && !(*a == *b))  // NaN compares unequal to everything
        return false;
    return inIntegerForm(s) == inIntegerForm(t);
}

}  // namespace

bool operator==(const JSON& a, const JSON& b)
{
    if (a.kind_ != b.kind_)
        return false;
    if (a.storage_ == b.storage_)
        return a.kind_ != JSON::Kind::boolean || a.bool_ == b.bool_;
    switch (a.kind_) {
    case JSON::Kind::boolean: return a.bool_ == b.bool_;
    case JSON::Kind::null: return true;
    case JSON::Kind::string: return UnicodeText::canonicallyEqual(a.text(), b.text());
    case JSON::Kind::number: return numbersEqual(a.text(), b.text());
    case JSON::Kind::array: return a.elements() == b.elements();
    case JSON::Kind::object: {
        const auto& x = a.members();
        const auto& y = b.members();
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](const JSON::Member& p, const JSON::Member& q) {
                   return UnicodeText::canonicallyEqual(p.first, q.first) && p.second == q.second;
               });
    }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Writing

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendEscape(std::uint32_t unit, std::string& output)
{
    const char escape[6] = {'\\', 'u', hexDigits[(unit >> 12) & 0xF], hexDigits[(unit >> 8) & 0xF],
                            hexDigits[(unit >> 4) & 0xF], hexDigits[unit & 0xF]};
    output.append(escape, 6);
}

// True for the bytes that are written as themselves in both forms: printable ASCII but the quote and
// the backslash.
bool isPlain(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; }

}  // namespace

void JSON::appendQuoted(std::string_view text, std::string& output, bool asciiOnly)
{
    output += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of plain bytes go out whole.
        const std::size_t start = i;
        while (i < text.size() && isPlain(static_cast<unsigned char>(text[i])))
            ++i;
        output.append(text.data() + start, i - start);
        if (i == text.size())
            break;

        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            switch (c) {
            case '"': output += "\\\""; break;
            case '\\': output += "\\\\"; break;
            case 0x08: output += "\\b"; break;
            case 0x09: output += "\\t"; break;
            case 0x0A: output += "\\n"; break;
            case 0x0C: output += "\\f"; break;
            case 0x0D: output += "\\r"; break;
            default:
                if (c < 0x20 || asciiOnly)
                    appendEscape(c, output);  // control characters, and DEL when ASCII only
                else
                    output += static_cast<char>(c);
            }
            continue;
        }
        const char32_t scalar = UTF8::decode(text, i);
        if (!asciiOnly) {
            UTF8::appendScalar(scalar, output);
        } else if (scalar < 0x10000) {
            appendEscape(scalar, output);
        } else {
            appendEscape(0xD800 + ((scalar - 0x10000) >> 10), output);
            appendEscape(0xDC00 + (scalar & 0x3FF), output);
        }
    }
    output += '"';
}

void JSON::write(std::string& output, int indent, bool sortKeys, bool asciiOnly, int level) const
{
    // Arrays and objects share their frame: the brackets, the separators and, when indented, one line
    // per item.
    const auto writeItems = [&](char open, char close, std::size_t count, const auto& writeItem) {
        const auto newline = [&](int depth) {
            output += '\n';
            output.append(static_cast<std::size_t>(indent * depth), ' ');
        };
        output += open;
        for (std::size_t k = 0; k < count; ++k) {
            if (k > 0)
                output += indent > 0 ? "," : ", ";
            if (indent > 0)
                newline(level + 1);
            writeItem(k);
        }
        if (indent > 0)
            newline(level);
        output += close;
    };
    switch (kind_) {
    case Kind::boolean: output += bool_ ? "true" : "false"; return;
    case Kind::null: output += "null"; return;
    case Kind::number: output += text(); return;
    case Kind::string: appendQuoted(text(), output, asciiOnly); return;
    case Kind::array: {
        const Array& items = elements();
        if (items.empty()) {
            output += "[]";
            return;
        }
        writeItems('[', ']', items.size(), [&](std::size_t k) { items[k].write(output, indent, sortKeys, asciiOnly, level + 1); });
        return;
    }
    case Kind::object: {
        const Object& stored = members();
        if (stored.empty()) {
            output += "{}";
            return;
        }
        // Sorting works on pointers to the pairs; a stable sort keeps repeated keys in stored order.
        // UTF-8 byte order is code point order.
        std::vector<const Member*> order;
        order.reserve(stored.size());
        for (const Member& m : stored)
            order.push_back(&m);
        if (sortKeys)
            std::stable_sort(order.begin(), order.end(), [](const Member* p, const Member* q) { return p->first < q->first; });
        writeItems('{', '}', order.size(), [&](std::size_t k) {
            appendQuoted(order[k]->first, output, asciiOnly);
            output += ": ";
            order[k]->second.write(output, indent, sortKeys, asciiOnly, level + 1);
        });
        return;
    }
    }
}

namespace {

// The compact form walks the value through its public views, apart from the two indented forms.
void appendCompact(const JSON& value, std::string& output)
{
    switch (value.kind()) {
    case JSON::Kind::boolean: output += *value.asBool() ? "true" : "false"; return;
    case JSON::Kind::null: output += "null"; return;
    case JSON::Kind::number: output += *value.numberText(); return;
    case JSON::Kind::string: JSON::appendQuoted(*value.asStringView(), output, true); return;
    case JSON::Kind::array: {
        output += '[';
        bool first = true;
        for (const JSON& element : *value.asArray()) {
            if (!first)
                output += ',';
            first = false;
            appendCompact(element, output);
        }
        output += ']';
        return;
    }
    case JSON::Kind::object: {
        output += '{';
        bool first = true;
        for (const auto& [key, member] : *value.asObject()) {
            if (!first)
                output += ',';
            first = false;
            JSON::appendQuoted(key, output, true);
            output += ':';
            appendCompact(member, output);
        }
        output += '}';
        return;
    }
    }
}

}  // namespace

std::string JSON::pythonCompactText() const
{
    std::string output;
    appendCompact(*this, output);
    return output;
}

std::string JSON::pythonCanonicalText() const
{
    std::string output;
    write(output, 0, true, true, 0);
    return output;
}

std::string JSON::pythonDumpsText() const
{
    std::string output;
    write(output, 0, false, true, 0);
    return output;
}

std::string JSON::pythonFileText() const
{
    std::string output;
    write(output, 2, false, false, 0);
    return output;
}

void JSON::writePythonFile(const std::filesystem::path& path) const { replaceFile(path, pythonFileText()); }

}  // namespace rirazovar
