#include "engine/photos/keyed_archive.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "engine/core/utf8.h"

namespace rirazovar::KeyedArchive {

Value Value::scalar(Scalar leaf)
{
    Value value;
    value.kind_ = Kind::scalar;
    value.scalar_ = std::move(leaf);
    return value;
}

Value Value::array(std::vector<Value> elements, std::string className)
{
    Value value;
    value.kind_ = Kind::array;
    value.elements_ = std::move(elements);
    value.className_ = std::move(className);
    return value;
}

Value Value::object(std::string className, Members members)
{
    Value value;
    value.kind_ = Kind::object;
    value.className_ = std::move(className);
    value.members_ = std::move(members);
    return value;
}

const Value& Value::member(std::string_view key) const
{
    static const Value null;
    if (kind_ != Kind::object)
        return null;
    const auto it = members_.find(key);
    return it == members_.end() ? null : it->second;
}

const std::string* Value::text() const noexcept
{
    return kind_ == Kind::scalar ? std::get_if<std::string>(&scalar_) : nullptr;
}

std::optional<std::int64_t> Value::integer() const noexcept
{
    if (kind_ != Kind::scalar)
        return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(&scalar_))
        return *i;
    if (const auto* b = std::get_if<bool>(&scalar_))
        return *b ? 1 : 0;
    if (const auto* r = std::get_if<double>(&scalar_)) {
        if (!std::isfinite(*r) || std::fabs(*r) >= 9.2e18)
            return std::nullopt;  // outside the whole numbers a place type can be
        return static_cast<std::int64_t>(*r);
    }
    return std::nullopt;
}

std::optional<double> Value::real() const noexcept
{
    if (kind_ != Kind::scalar)
        return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(&scalar_))
        return static_cast<double>(*i);
    if (const auto* b = std::get_if<bool>(&scalar_))
        return *b ? 1.0 : 0.0;
    if (const auto* r = std::get_if<double>(&scalar_))
        return *r;
    return std::nullopt;
}

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};

// References along one path: enough for any real archive, and a cycle ends here.
constexpr int maximumReferenceDepth = 63;
// Containers of any kind along one path, inline or referenced: bounds the decoder's own recursion so a
// hostile archive cannot exhaust the stack.
constexpr int maximumNesting = 512;

std::string textOf(plist_t node)
{
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    std::string repaired;
    if (text != nullptr)
        UTF8::appendRepaired(std::string_view(text, static_cast<std::size_t>(length)), repaired);
    return repaired;
}

class Decoder {
public:
    Decoder(plist_t objects, bool xml) : objects_(objects), count_(plist_array_get_size(objects)), xml_(xml) {}

    Value resolve(plist_t node)
    {
        const auto index = reference(node);
        if (!index)
            return decodeItem(node);
        if (++depth_ > maximumReferenceDepth)
            throw DecodeError();
        Value value = decodeItem(entry(*index));
        --depth_;
        return value;
    }

private:
    // The number of a UID reference. The XML form writes a reference as a dictionary whose one member
    // "CF$UID" holds the number; the reader hands that over as a plain dictionary.
    std::optional<std::uint64_t> reference(plist_t node) const
    {
        if (node == nullptr)
            return std::nullopt;
        std::uint64_t index = 0;
        if (plist_get_node_type(node) == PLIST_UID) {
            plist_get_uid_val(node, &index);
            return index;
        }
        if (xml_ && plist_get_node_type(node) == PLIST_DICT && plist_dict_get_size(node) == 1) {
            const plist_t number = plist_dict_get_item(node, "CF$UID");
            if (number != nullptr && plist_get_node_type(number) == PLIST_UINT) {
                plist_get_uint_val(number, &index);
                return index;
            }
        }
        return std::nullopt;
    }

    // The object-table entry a reference names; outside the table is a fault.
    plist_t entry(std::uint64_t index) const
    {
        if (index >= count_)
            throw DecodeError();
        return plist_array_get_item(objects_, static_cast<std::uint32_t>(index));
    }

    Value decodeItem(plist_t node)
    {
        if (node == nullptr)
            throw DecodeError();
        if (const auto index = reference(node))
            return Value::scalar(Reference{*index});  // a table entry that is itself a reference
        switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            std::string text = textOf(node);
            if (text == "$null")
                return {};
            return Value::scalar(std::move(text));
        }
        case PLIST_DICT: return decodeDictionary(node);
        case PLIST_ARRAY: {
            Nesting nesting(*this);
            return Value::array(resolveElements(node));
        }
        case PLIST_BOOLEAN: {
            std::uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return Value::scalar(flag != 0);
        }
        case PLIST_UINT: {
            // Binary property lists keep signed 64-bit integers; the reader hands their bits over unsigned.
            std::uint64_t bits = 0;
            plist_get_uint_val(node, &bits);
            return Value::scalar(static_cast<std::int64_t>(bits));
        }
        case PLIST_REAL: {
            double real = 0.0;
            plist_get_real_val(node, &real);
            return Value::scalar(real);
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* data = plist_get_data_ptr(node, &length);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
            return Value::scalar(std::vector<std::uint8_t>(bytes, bytes + (bytes != nullptr ? length : 0)));
        }
        case PLIST_DATE: {
            std::int32_t seconds = 0;
            std::int32_t microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            return Value::scalar(Date{static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6});
        }
        default: return {};
        }
    }

    Value decodeDictionary(plist_t node)
    {
        Nesting nesting(*this);
        const std::string className = archivedClassName(node);
        if (!className.empty()) {
            const plist_t objects = plist_dict_get_item(node, "NS.objects");
            if (objects != nullptr && plist_get_node_type(objects) == PLIST_ARRAY &&
                plist_dict_get_item(node, "NS.keys") == nullptr)
                return Value::array(resolveElements(objects), className);
            const plist_t string = plist_dict_get_item(node, "NS.string");
            if (string != nullptr && plist_get_node_type(string) == PLIST_STRING)
                return Value::scalar(textOf(string));
        }
        Value::Members members;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        std::unique_ptr<void, decltype(&std::free)> ownedIterator(iterator, &std::free);
        while (true) {
            char* key = nullptr;
            plist_t member = nullptr;
            plist_dict_next_item(node, iterator, &key, &member);
            if (key == nullptr)
                break;
            std::unique_ptr<char, decltype(&std::free)> ownedKey(key, &std::free);
            if (!className.empty() && std::string_view(key) == "$class")
                continue;
            members.insert_or_assign(std::string(key), resolve(member));
        }
        return Value::object(className, std::move(members));
    }

    // The "$classname" of the class entry that "$class" refers to; empty for a plain dictionary.
    std::string archivedClassName(plist_t node) const
    {
        const auto index = reference(plist_dict_get_item(node, "$class"));
        if (!index)
            return {};
        const plist_t classEntry = entry(*index);
        if (classEntry == nullptr || plist_get_node_type(classEntry) != PLIST_DICT)
            return {};
        const plist_t name = plist_dict_get_item(classEntry, "$classname");
        if (name == nullptr || plist_get_node_type(name) != PLIST_STRING)
            return {};
        std::string text = textOf(name);
        // An empty class name cannot be told from a plain dictionary; "$classname" is never empty in practice.
        return text;
    }

    std::vector<Value> resolveElements(plist_t array)
    {
        std::vector<Value> elements;
        const std::uint32_t size = plist_array_get_size(array);
        elements.reserve(size);
        for (std::uint32_t i = 0; i < size; ++i)
            elements.push_back(resolve(plist_array_get_item(array, i)));
        return elements;
    }

    class Nesting {
    public:
        explicit Nesting(Decoder& decoder) : decoder_(decoder)
        {
            if (++decoder_.nesting_ > maximumNesting)
                throw DecodeError();
        }
        ~Nesting() { --decoder_.nesting_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Decoder& decoder_;
    };

    plist_t objects_;
    std::uint32_t count_;
    bool xml_;
    int depth_ = 0;
    int nesting_ = 0;
};

// ---- keys that the reader cannot take ----------------------------------------------------------------
//
// libplist stops the whole process (a failed assertion) when a program reads a dictionary key that
// holds a NUL character, so such property lists are refused before they reach it. No archive the
// Photos application writes has one.

std::optional<std::uint64_t> readBigEndian(std::span<const std::uint8_t> bytes, std::uint64_t position, std::uint64_t size)
{
    if (size == 0 || size > 8 || position > bytes.size() || size > bytes.size() - position)
        return std::nullopt;
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < size; ++i)
        value = (value << 8) | bytes[position + i];
    return value;
}

// A binary property list: a trailer of 32 bytes names the offset table; every object starts with a
// marker byte whose high half is its type and low half its length (15: an integer object follows).
bool binaryKeyHoldsNul(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 40)
        return false;  // too short to hold anything; libplist refuses it
    const std::uint64_t trailer = bytes.size() - 32;
    const std::uint64_t offsetSize = bytes[trailer + 6];
    const std::uint64_t referenceSize = bytes[trailer + 7];
    const auto count = readBigEndian(bytes, trailer + 8, 8);
    const auto table = readBigEndian(bytes, trailer + 24, 8);
    if (!count || !table || offsetSize == 0 || offsetSize > 8 || referenceSize == 0 || referenceSize > 8 ||
        *table > trailer || *count > (trailer - *table) / offsetSize)
        return false;  // a table libplist will refuse itself

    auto objectOffset = [&](std::uint64_t index) -> std::optional<std::uint64_t> {
        const auto offset = readBigEndian(bytes, *table + index * offsetSize, offsetSize);
        if (!offset || *offset >= trailer)
            return std::nullopt;
        return offset;
    };
    // The length of the object at offset and where its contents start.
    auto lengthOf = [&](std::uint64_t offset, std::uint64_t& contents) -> std::optional<std::uint64_t> {
        const std::uint64_t low = bytes[offset] & 0x0F;
        if (low != 0x0F) {
            contents = offset + 1;
            return low;
        }
        if (offset + 1 >= trailer || (bytes[offset + 1] & 0xF0) != 0x10)
            return std::nullopt;
        const std::uint64_t size = std::uint64_t{1} << (bytes[offset + 1] & 0x0F);
        contents = offset + 2 + size;
        return readBigEndian(bytes, offset + 2, size);
    };
    auto stringHoldsNul = [&](std::uint64_t index) {
        const auto offset = objectOffset(index);
        if (!offset)
            return false;
        const int type = bytes[*offset] >> 4;
        if (type != 0x5 && type != 0x6)
            return false;
        std::uint64_t contents = 0;
        const auto length = lengthOf(*offset, contents);
        const std::uint64_t unit = type == 0x5 ? 1 : 2;
        if (!length || contents > trailer || *length > (trailer - contents) / unit)
            return false;
        for (std::uint64_t i = 0; i < *length; ++i) {
            const std::uint64_t at = contents + i * unit;
            if (bytes[at] == 0 && (unit == 1 || bytes[at + 1] == 0))
                return true;
        }
        return false;
    };

    std::vector<bool> checked(static_cast<std::size_t>(*count), false);
    for (std::uint64_t index = 0; index < *count; ++index) {
        const auto offset = objectOffset(index);
        if (!offset || (bytes[*offset] >> 4) != 0xD)
            continue;
        std::uint64_t contents = 0;
        const auto length = lengthOf(*offset, contents);
        if (!length || contents > trailer || *length > (trailer - contents) / referenceSize)
            continue;
        for (std::uint64_t k = 0; k < *length; ++k) {
            const auto key = readBigEndian(bytes, contents + k * referenceSize, referenceSize);
            if (!key || *key >= *count || checked[static_cast<std::size_t>(*key)])
                continue;
            checked[static_cast<std::size_t>(*key)] = true;
            if (stringHoldsNul(*key))
                return true;
        }
    }
    return false;
}

// An XML property list: a NUL byte anywhere, or a character reference to U+0000 ("&#0;", "&#x00;").
bool xmlKeyHoldsNul(std::span<const std::uint8_t> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 0)
            return true;
        if (bytes[i] != '&' || i + 2 >= bytes.size() || bytes[i + 1] != '#')
            continue;
        std::size_t j = i + 2;
        if (bytes[j] == 'x' || bytes[j] == 'X')
            ++j;
        const std::size_t digits = j;
        while (j < bytes.size() && bytes[j] == '0')
            ++j;
        if (j > digits && j < bytes.size() && bytes[j] == ';')
            return true;
    }
    return false;
}

}  // namespace

Value decode(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max())
        throw PropertyListError();
    const bool binary =
        plist_is_binary(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())) != 0;
    if (binary ? binaryKeyHoldsNul(bytes) : xmlKeyHoldsNul(bytes))
        throw PropertyListError();
    plist_t parsed = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &parsed);
    if (parsed == nullptr)
        throw PropertyListError();
    const std::unique_ptr<void, PlistFree> root(parsed);

    if (plist_get_node_type(parsed) != PLIST_DICT)
        throw DecodeError();
    const plist_t objects = plist_dict_get_item(parsed, "$objects");
    const plist_t top = plist_dict_get_item(parsed, "$top");
    if (objects == nullptr || plist_get_node_type(objects) != PLIST_ARRAY || top == nullptr ||
        plist_get_node_type(top) != PLIST_DICT)
        throw DecodeError();
    const plist_t rootReference = plist_dict_get_item(top, "root");
    if (rootReference == nullptr)
        throw DecodeError();
    Decoder decoder(objects, !binary);
    return decoder.resolve(rootReference);
}

}  // namespace rirazovar::KeyedArchive
